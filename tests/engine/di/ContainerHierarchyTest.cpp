/*
 * Checks how a child container and its parent share bindings. The fixture binds a single, an
 * interface and an object that depends on it in the project container, and each test hangs one or
 * more scene containers below it. Lookups go from child to parent and never the other way, and an
 * object is built from the container that holds its binding. A child also owns a reference to its
 * parent, which decides when project objects are released.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/di/Container.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::Container;

struct RunFlags {};
struct ScenePhase {};

// The virtual destructor makes the type polymorphic, which the dynamic_cast checks need to tell
// the two screens apart.
struct IScreen {
    virtual ~IScreen() = default;
};
struct ProjectScreen : IScreen {};
struct SceneScreen : IScreen {};

/// A project object with a constructor parameter: it takes the project's binding even when a
/// child asks for it and binds that parameter differently.
struct UsesScreen {
    using Inject = engine::Inject<IScreen>;
    explicit UsesScreen(std::shared_ptr<IScreen> screen) : screen(std::move(screen)) {}
    std::shared_ptr<IScreen> screen;
};

class ContainerHierarchyTest : public ::testing::Test {
protected:
    ContainerHierarchyTest()
    {
        project->Bind<RunFlags>().AsSingle();
        // Cached, so asking twice gives the same object and a test can compare pointers.
        project->Bind<IScreen>().To<ProjectScreen>().AsCached();
        project->Bind<UsesScreen>().AsSingle();
    }

    // Each call makes a new child with its own ScenePhase binding, so two scenes never share a
    // phase.
    std::shared_ptr<Container> SceneContainer()
    {
        auto scene = project->CreateChild("Scene");
        scene->Bind<ScenePhase>().AsSingle();
        return scene;
    }

    std::shared_ptr<Container> project = Container::Create();
};

TEST_F(ContainerHierarchyTest, ChildrenShareTheParentsSingleAndKeepTheirOwn)
{
    auto first = SceneContainer();
    auto second = SceneContainer();
    auto flags = project->Resolve<RunFlags>();
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(first->Resolve<RunFlags>(), flags);
    EXPECT_EQ(second->Resolve<RunFlags>(), flags);
    auto phase = first->Resolve<ScenePhase>();
    ASSERT_NE(phase, nullptr);
    EXPECT_EQ(first->Resolve<ScenePhase>(), phase);
    EXPECT_NE(second->Resolve<ScenePhase>(), phase);
    EXPECT_TRUE(first->HasBinding<RunFlags>());
    // HasBinding searches the parents too, while HasLocalBinding looks at this container alone.
    EXPECT_FALSE(first->HasLocalBinding<RunFlags>());
    test::LogCapture log;
    EXPECT_EQ(project->TryResolve<ScenePhase>(), nullptr) << "a parent never sees a child's bindings";
}

TEST_F(ContainerHierarchyTest, AChildBindingHidesTheParentsAndParentObjectsUseParentBindings)
{
    auto scene = SceneContainer();
    scene->Bind<IScreen>().To<SceneScreen>().AsCached();
    EXPECT_NE(dynamic_cast<SceneScreen*>(scene->Resolve<IScreen>().get()), nullptr);
    EXPECT_NE(dynamic_cast<ProjectScreen*>(project->Resolve<IScreen>().get()), nullptr);
    auto uses = scene->Resolve<UsesScreen>();
    ASSERT_NE(uses, nullptr);
    // The scene asked for it, yet the object holds the ProjectScreen, because its binding belongs
    // to the project.
    EXPECT_EQ(uses->screen, project->Resolve<IScreen>());
    EXPECT_EQ(scene->ResolveAll<IScreen>().size(), 2u) << "the child's binding, then the parent's";
}

TEST_F(ContainerHierarchyTest, AChildKeepsItsParentAliveAndReleasesItWhenItGoes)
{
    auto scene = SceneContainer();
    // A weak pointer, so the test itself doesn't keep the object alive.
    std::weak_ptr<RunFlags> flags = project->Resolve<RunFlags>();
    // Drops the fixture's handle; from here the project lives through the scene's reference to it.
    project.reset();
    EXPECT_EQ(scene->Resolve<RunFlags>(), flags.lock());
    EXPECT_FALSE(flags.expired());
    scene.reset();
    EXPECT_TRUE(flags.expired());
}

TEST_F(ContainerHierarchyTest, UnboundInTheWholeChainNamesTheAskingContainer)
{
    struct Missing {};
    auto scene = SceneContainer();
    test::LogCapture log;
    EXPECT_EQ(scene->Resolve<Missing>(), nullptr);
    // One error for the whole search, not one for each container on the way up.
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("Container \"Scene\": no binding for"));
    EXPECT_TRUE(log.Contains("in its parents"));
}

} // namespace
