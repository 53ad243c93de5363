/*
 * Checks state that reaches beyond one component: singletons, the disposal of a scene's
 * subscriptions, objects that outlive their scene, and the defaults of the global values. Most
 * tests register small scenes, load one at once and then replace it with an asynchronous load
 * followed by one frame, in which the old scene goes away. What survives and what was released is
 * looked at after that frame.
 */
#include <gtest/gtest.h>

#include "engine/di/Container.h"
#include "engine/rx/Rx.h"
#include "game/core/DontDestroyOnLoadPresenter.h"
#include "game/core/GameSettings.h"
#include "game/core/GlobalValueDomain.h"
#include "game/core/SceneDisposer.h"
#include "game/core/SingletonComponent.h"
#include "tests/support/TestSupport.h"

namespace {

class Keeper final : public Core::SingletonComponent<Keeper> {};

TEST(SingletonComponentTest, SecondInstanceRemovesItselfAndTheObjectStays)
{
    test::SceneTestContext context;
    engine::Scene& scene = context.CreateScene();
    auto& first = scene.CreateObject("first").AddComponent<Keeper>();
    engine::GameObject& secondObject = scene.CreateObject("second");
    // Handles are used because the second component is expected to vanish during the step. A
    // handle tests false once its target is gone, while a plain reference would dangle.
    engine::Handle<Keeper> second(secondObject.AddComponent<Keeper>());
    engine::Handle<engine::GameObject> secondHandle(secondObject);
    context.Step(1);
    EXPECT_FALSE(second);
    EXPECT_TRUE(secondHandle);
    EXPECT_EQ(Keeper::Instance(), &first);
}

TEST(SingletonComponentTest, NextSceneRegistersItsOwnAndNoneLogsTheJapaneseError)
{
    test::LogCapture log;
    test::SceneTestContext context;
    context.Scenes().Register("S", [](engine::Scene& scene) { scene.CreateObject("k").AddComponent<Keeper>(); });
    context.Scenes().LoadSceneNow("S");
    ASSERT_NE(Keeper::Instance(), nullptr);
    // The index is copied before the load because this instance dies with its scene. Addresses
    // would not do for the comparison, as the new instance may be placed at the same one.
    const auto before = Keeper::Instance()->CreationIndex();
    context.Scenes().LoadSceneAsync("S");
    context.Step(1);
    Keeper* after = Keeper::Instance();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after->CreationIndex(), before);
    // Checked before the empty scene is loaded, because asking for an instance when there is none
    // logs an error.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);

    context.Scenes().Register("Empty", [](engine::Scene&) {});
    context.Scenes().LoadSceneAsync("Empty");
    context.Step(1);
    EXPECT_EQ(Keeper::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("Keeperがアタッチされている"));
}

TEST(SceneDisposerTest, UnloadDisposesTheBagOnce)
{
    test::SceneTestContext context;
    auto project = engine::Container::Create();
    context.Scenes().SetProjectContainer(project);
    int delivered = 0;
    engine::rx::Subject<int> subject;
    std::shared_ptr<engine::rx::CompositeDisposable> bag;
    context.Scenes().Register("Game", [&](engine::Scene& scene) {
        auto container = project->CreateChild("Game");
        // Cached, so the bag resolved here by the test is the same one the scene's component
        // disposes.
        container->Bind<engine::rx::CompositeDisposable>().AsCached();
        scene.SetContainer(container);
        bag = container->Resolve<engine::rx::CompositeDisposable>();
        // The bag is the only owner of this subscription, so a value arriving after the unload
        // would show that the bag was not disposed.
        subject.Subscribe([&](const int&) { ++delivered; }).AddTo(*bag);
        scene.CreateObject("SceneDisposer").AddComponent<ZUQ::Presenter::SceneDisposer>();
    });
    context.Scenes().Register("Other", [](engine::Scene&) {});
    context.Scenes().LoadSceneNow("Game");
    subject.OnNext(1);
    context.Scenes().LoadSceneAsync("Other");
    context.Step(1);
    // Sent after the scene was replaced. The count stays at 1, from the value sent while the scene
    // was loaded.
    subject.OnNext(2);
    EXPECT_EQ(delivered, 1);
    EXPECT_TRUE(bag->IsDisposed());
    context.Scenes().SetProjectContainer(nullptr);
}

TEST(DontDestroyOnLoadPresenterTest, ObjectSurvivesAReplacingLoad)
{
    test::SceneTestContext context;
    context.Scenes().Register("A", [](engine::Scene& scene) {
        scene.CreateObject("keep").AddComponent<Core::DontDestroyOnLoadPresenter>();
        scene.CreateObject("drop");
    });
    context.Scenes().Register("B", [](engine::Scene&) {});
    context.Scenes().LoadSceneNow("A");
    context.Scenes().LoadSceneAsync("B");
    context.Step(1);
    // Scene B creates nothing, so a "keep" found now must be the object made in A. Its sibling
    // without the component went away with that scene.
    EXPECT_NE(context.Scenes().FindObject("keep"), nullptr);
    EXPECT_EQ(context.Scenes().FindObject("drop"), nullptr);
}

TEST(GameSettingsTest, StartsAtZeroAndGlobalFlagsStartAsDocumented)
{
    // Other tests in the same process may have changed these static values, so they are reset
    // before being read. The flags below are an ordinary object and start fresh.
    Core::GameSettings::Reset();
    EXPECT_EQ(Core::GameSettings::StageIndex, 0);
    EXPECT_FALSE(Core::GameSettings::Jump);
    EXPECT_EQ(Core::GameSettings::MagmaSpeed, 0.0f);
    EXPECT_EQ(Core::GameSettings::JumpPower, 0.0f);
    Core::GlobalValueDomain flags;
    EXPECT_FALSE(flags.AutoLoad);
    EXPECT_TRUE(flags.DisplayTitle);
}

} // namespace
