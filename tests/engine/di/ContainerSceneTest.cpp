/*
 * Checks containers together with scene loading: components are injected from their scene's
 * container, or from the project's when the scene has none. The fixture registers a "Game" scene
 * whose build function makes a container and three components that record their hooks. Loading the
 * scene runs the build, then the injections, then the creation hooks, and the tests read that
 * order from the recorder. Loading again must replace the scene's objects and keep those of the
 * project.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/di/Container.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::Component;
using engine::Container;
using engine::GameObject;
using engine::Scene;

/// One per scene load.
struct ScenePhase {};
/// One per run.
struct RunFlags {};

/// A scene domain that keeps the container that made it (an input dispatcher making behaviours).
struct Dispatcher {
    using Inject = engine::Inject<Container, ScenePhase>;
    // The container keeps this object as a cached one and the object keeps the container, so the
    // two hold each other. Letting go of the scene must still release both.
    Dispatcher(std::shared_ptr<Container> container, std::shared_ptr<ScenePhase> phase)
        : container(std::move(container)), phase(std::move(phase))
    {
    }
    std::shared_ptr<Container> container;
    std::shared_ptr<ScenePhase> phase;
};

/// Records its injection and creation; its creation hook reads a peer's injected field.
class Injected : public Component {
public:
    Injected(test::CallRecorder& recorder, std::string name) : _recorder(recorder), _name(std::move(name)) {}

    // Looks everything up through the container it is given, so the stored pointers show which
    // container did the injection. A type with no binding leaves its field null.
    void OnInject(Container& container) override
    {
        _recorder.Add(_name + ".OnInject");
        phase = container.Resolve<ScenePhase>();
        flags = container.Resolve<RunFlags>();
        container_ = container.Resolve<Container>();
    }
    void OnCreate() override
    {
        _recorder.Add(_name + ".OnCreate");
        // Copies what the peer holds at this moment. If creation hooks ran before every component
        // was injected, the copy would be null, even though the peer's field is filled later.
        if (peer) {
            peerPhaseSeenOnCreate = peer->phase;
        }
    }
    void OnUpdate() override
    {
        if (onUpdate) {
            // Empties the hook before calling it, so it runs in one update and not in those that
            // follow. The callable being run stays alive as a temporary until the call returns.
            std::exchange(onUpdate, nullptr)(*this);
        }
    }

    Injected* peer = nullptr;
    std::function<void(Injected&)> onUpdate;
    std::shared_ptr<ScenePhase> phase;
    std::shared_ptr<RunFlags> flags;
    std::shared_ptr<Container> container_;
    std::shared_ptr<ScenePhase> peerPhaseSeenOnCreate;

private:
    // Held by reference, so the recorder must outlive every component that writes to it.
    test::CallRecorder& _recorder;
    std::string _name;
};

class ContainerSceneTest : public ::testing::Test {
protected:
    ContainerSceneTest()
    {
        // The project container comes first: the scene's container finds RunFlags through it.
        Container::CreateProject(context.Scenes(), [](Container& c) { c.Bind<RunFlags>().AsSingle(); });
        // The build function runs on each load, so every load has its own container, phase and
        // dispatcher.
        context.Scenes().Register("Game", [this](Scene& scene) {
            std::shared_ptr<Container> container = Container::CreateForScene(scene, [](Container& c) {
                c.Bind<ScenePhase>().AsCached();
                // NonLazy has the dispatcher made along with the container, without anyone asking
                // for it.
                c.Bind<Dispatcher>().AsCached().NonLazy();
            });
            auto& first = scene.CreateObject("First").AddComponent<Injected>(recorder, "First");
            GameObject& second = scene.CreateObject("Second");
            auto& secondComponent = second.AddComponent<Injected>(recorder, "Second");
            // Added through the container inside the scene build: injected once, with the rest.
            container->AddComponent<Injected>(scene.CreateObject("Child", &second.transform()), recorder, "Child");
            // Set once both components exist but still inside the build, so the link is there when
            // First's creation hook runs.
            first.peer = &secondComponent;
        });
    }

    // The path joins parent and child names with a slash, as in "Second/Child". The object must
    // exist and carry an Injected, since the result is dereferenced unchecked.
    Injected& Named(const std::string& path) { return *context.Scenes().FindObject(path)->GetComponent<Injected>(); }

    // Declared before the context, so it is destroyed after it and the components' references stay
    // valid while the scenes go down.
    test::CallRecorder recorder;
    test::SceneTestContext context;
};

TEST_F(ContainerSceneTest, EveryComponentIsInjectedFromTheSceneContainerBeforeAnyCreationHook)
{
    Scene* scene = context.Scenes().LoadSceneNow("Game");
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->GetContainer(), nullptr);
    const auto& calls = recorder.Calls();
    // Three components with one injection and one creation each. A second injection of Child,
    // which was added through the container, would make it seven.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(recorder.Matching("First.OnInject").size(), 1u);
    EXPECT_EQ(recorder.Matching("Child.OnInject").size(), 1u);
    auto firstCreate = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.ends_with(".OnCreate"); });
    EXPECT_EQ(firstCreate - calls.begin(), 3) << "three injections, then the creation hooks";

    auto phase = scene->GetContainer()->Resolve<ScenePhase>();
    EXPECT_EQ(Named("First").peerPhaseSeenOnCreate, phase) << "a creation hook sees a later component's injected field";
    EXPECT_EQ(Named("Second/Child").phase, phase);
    EXPECT_EQ(Named("Second").flags, context.Scenes().ProjectContainer()->Resolve<RunFlags>());
    EXPECT_EQ(Named("First").container_, scene->GetContainer());
}

TEST_F(ContainerSceneTest, EachLoadHasFreshSceneObjectsAndTheOldOnesGoWithTheirScene)
{
    context.Scenes().LoadSceneNow("Game");
    // Weak pointers watch the first load's objects without holding them. A strong one here would
    // keep the phase, the dispatcher or the container alive and make the checks below fail.
    std::weak_ptr<ScenePhase> firstPhase = Named("First").phase;
    std::weak_ptr<Dispatcher> firstDispatcher = context.Scenes().ActiveScene()->GetContainer()->Resolve<Dispatcher>();
    std::weak_ptr<Container> firstContainer = Named("First").container_;
    auto flags = Named("First").flags;
    ASSERT_FALSE(firstDispatcher.expired()) << "the eager dispatcher was made with the container";

    context.Scenes().LoadSceneNow("Game");
    EXPECT_TRUE(firstPhase.expired());
    EXPECT_TRUE(firstDispatcher.expired()) << "released though it holds its container";
    EXPECT_TRUE(firstContainer.expired());
    EXPECT_NE(Named("First").phase, nullptr);
    EXPECT_EQ(Named("First").flags, flags) << "project singles live across loads";
}

TEST_F(ContainerSceneTest, ObjectsCreatedLaterThroughTheContainerAreInjectedBeforeTheirCreationHooks)
{
    Scene* scene = context.Scenes().LoadSceneNow("Game");
    context.Step();
    // Forgets the calls made by the load, so the list compared below holds just those of the two
    // later objects.
    recorder.Clear();
    Injected* window = nullptr;
    Injected* added = nullptr;
    // Runs inside First's next update, long after the scene build, so the container has to inject
    // the new objects itself. The captured locals outlive it, because the update happens in the
    // Step below.
    Named("First").onUpdate = [&](Injected& self) {
        window = &self.container_->Instantiate(*scene, [&](Scene& s) -> Injected& {
            return s.CreateObject("Window").AddComponent<Injected>(recorder, "Window");
        });
        added = &self.container_->AddComponent<Injected>(self.gameObject(), recorder, "Added");
    };
    context.Step();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(added, nullptr);
    // Window is injected and created completely before Instantiate returns, and Added follows in
    // the same way.
    EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{"Window.OnInject", "Window.OnCreate", "Added.OnInject",
                                                           "Added.OnCreate"}));
    auto phase = scene->GetContainer()->Resolve<ScenePhase>();
    EXPECT_EQ(window->phase, phase);
    EXPECT_EQ(added->phase, phase);
}

TEST_F(ContainerSceneTest, ASceneWithoutItsOwnContainerIsInjectedFromTheProject)
{
    // No container is made in this build, so the lookups go straight to the project, which knows
    // RunFlags but not ScenePhase.
    context.Scenes().Register("Plain", [this](Scene& scene) {
        scene.CreateObject("Lone").AddComponent<Injected>(recorder, "Lone");
    });
    // Capturing starts before the load, because the failed lookup is logged while the scene loads.
    test::LogCapture log;
    context.Scenes().LoadSceneNow("Plain");
    EXPECT_EQ(Named("Lone").flags, context.Scenes().ProjectContainer()->Resolve<RunFlags>());
    EXPECT_EQ(Named("Lone").phase, nullptr);
    EXPECT_TRUE(log.Contains("no binding for (anonymous namespace)::ScenePhase"));
}

} // namespace
