#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "game/flow/CustomSceneManageDomain.h"
#include "game/flow/GameScenarioDomain.h"
#include "game/flow/SceneFadeDomain.h"
#include "game/flow/SceneFadePresenter.h"
#include "game/flow/SceneManageDomain.h"
#include "game/flow/UniquePlayerPrefs.h"
#include "engine/di/Container.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const char* kCounterKey = "VantrelVYGzKj9ra9U8QM65";

/// Scenes "Root", "A", "B" and "Game", each recording its build with the scenes loaded at that
/// moment; the real scenario over {"A", "B"}, answering by the counter's parity.
class SceneFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::PreferenceStore::SetCurrent(&store);
        for (const char* name : {"Root", "A", "B", "Game"}) {
            context.Scenes().Register(name, [this, name](engine::Scene&) { calls.Add(std::string("build ") + name + " over " + Loaded()); });
        }
        scenario = std::make_shared<GSM::GameScenarioDomain>(
            std::make_shared<GSM::GameSceneHolder>(std::vector<std::string>{"A", "B"}), std::make_shared<SDM::UniquePlayerPrefs>("Vantrel"));
    }
    void TearDown() override { engine::PreferenceStore::SetCurrent(nullptr); }

    /// The loaded scenes but the surviving-objects scene, in load order ("Root+A").
    std::string Loaded()
    {
        std::string names;
        for (engine::Scene* scene : context.engine.Scenes().LoadedScenes()) {
            if (scene->Name() != engine::SceneManager::kPersistentSceneName) {
                names += (names.empty() ? "" : "+") + scene->Name();
            }
        }
        return names;
    }
    std::string Active()
    {
        engine::Scene* active = context.engine.Scenes().ActiveScene();
        return active ? active->Name() : std::string();
    }
    void Answer(int counter) { store.SetInt(kCounterKey, counter); }
    /// Enough frames for any chain of unload, load and activation to settle.
    void Settle() { context.Step(10); }

    engine::PreferenceStore store;
    test::SceneTestContext context;
    test::CallRecorder calls;
    std::shared_ptr<GSM::GameScenarioDomain> scenario;
};

TEST_F(SceneFlowTest, LoaderOverTheRootSceneAddsTheScenariosFirstScene)
{
    context.Scenes().LoadSceneNow("Root");
    Answer(0);
    GSM::SceneManageDomain loader(scenario);
    EXPECT_EQ(loader.CurrentScene(), "A"); // from the moment the load starts
    EXPECT_EQ(Loaded(), "Root");
    Settle();
    EXPECT_EQ(Loaded(), "Root+A");
    EXPECT_EQ(Active(), "A");
}

TEST_F(SceneFlowTest, LoaderOverAnotherSceneLoadsNothingUntilNextScene)
{
    context.Scenes().LoadSceneNow("Game");
    GSM::SceneManageDomain loader(scenario);
    Settle();
    EXPECT_EQ(loader.CurrentScene(), "");
    EXPECT_EQ(Loaded(), "Game");
    Answer(1);
    loader.NextScene();
    Settle();
    EXPECT_EQ(Loaded(), "Game+B"); // nothing unloaded, the next scene added
    EXPECT_EQ(Active(), "B");
    EXPECT_EQ(loader.CurrentScene(), "B");
}

TEST_F(SceneFlowTest, NextSceneUnloadsTheCurrentSceneCompletelyBeforeTheNextLoads)
{
    context.Scenes().LoadSceneNow("Root");
    Answer(0);
    GSM::SceneManageDomain loader(scenario);
    Settle();
    calls.Clear();
    Answer(1);
    store.SetInt("GameScenePlayProgress", 1);
    loader.NextScene();
    EXPECT_EQ(loader.CurrentScene(), "A"); // until A is gone
    Settle();
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"build B over Root+B"})); // A was gone when B was built
    EXPECT_EQ(Active(), "B");
    EXPECT_EQ(store.GetInt("GameScenePlayProgress", -1), 0); // the scenario chose again

    calls.Clear();
    loader.ChallengeStageMenu();
    Settle();
    EXPECT_EQ(loader.CurrentScene(), "ChallengeStageMenu");
    EXPECT_EQ(Loaded(), "Root"); // not registered in this test: the failed load is logged, not fatal
}

TEST_F(SceneFlowTest, ReloadSceneAddsTheSameSceneAgainAfterUnloadingIt)
{
    context.Scenes().LoadSceneNow("Root");
    Answer(0);
    GSM::SceneManageDomain loader(scenario);
    Settle();
    calls.Clear();
    loader.ReloadScene();
    Settle();
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"build A over Root+A"})); // the old A was gone
    EXPECT_EQ(Active(), "A");
    EXPECT_EQ(Loaded(), "Root+A");
}

TEST_F(SceneFlowTest, ReloadSceneWithoutACurrentSceneReloadsTheActiveSceneButNeverTheRoot)
{
    test::LogCapture log;
    context.Scenes().LoadSceneNow("Game");
    GSM::SceneManageDomain overGame(scenario);
    calls.Clear();
    overGame.ReloadScene();
    Settle();
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"build Game over Game"})); // replacing, as the game's own reload
    EXPECT_EQ(Active(), "Game");
    EXPECT_EQ(overGame.CurrentScene(), "");

    context.Scenes().UnloadEverything();
    context.Scenes().LoadSceneNow("Root");
    scenario->FixScenario("");
    GSM::SceneManageDomain overRoot(scenario); // loads the fixed name "": fails, logged
    Settle();
    calls.Clear();
    engine::Scene* root = context.Scenes().GetScene("Root");
    ASSERT_NE(root, nullptr);
    context.Scenes().SetActiveScene(*root);
    GSM::SceneManageDomain idle(nullptr);
    idle.ReloadScene();
    Settle();
    EXPECT_TRUE(calls.Calls().empty());
    EXPECT_EQ(Loaded(), "Root");
    EXPECT_TRUE(log.Contains("no content scene to reload"));
}

TEST_F(SceneFlowTest, GameClearMarksTheCurrentSceneOnly)
{
    context.Scenes().LoadSceneNow("Game");
    GSM::SceneManageDomain loader(scenario);
    loader.GameClear();
    EXPECT_FALSE(store.HasKey("GameScenePlayProgress"));
    Answer(1);
    loader.NextScene();
    Settle();
    store.SetInt("GameScenePlayProgress", 0);
    loader.GameClear();
    EXPECT_EQ(store.GetInt("GameScenePlayProgress", 0), 2); // B is the list's second scene
    EXPECT_EQ(Loaded(), "Game+B"); // no scene change
}

TEST_F(SceneFlowTest, CommandsGivenWhileOneRunsWaitForItSoOneContentSceneStaysLoaded)
{
    struct Case {
        const char* name;
        bool overRoot;
        std::vector<void (GSM::SceneManageDomain::*)()> commands;
        std::string loaded;
        std::string current;
    };
    const Case cases[] = {
        {"two NextScene over Game", false, {&GSM::SceneManageDomain::NextScene, &GSM::SceneManageDomain::NextScene}, "Game+A", "A"},
        {"NextScene during the first load", true, {&GSM::SceneManageDomain::NextScene}, "Root+A", "A"},
        {"two ReloadScene", true, {&GSM::SceneManageDomain::ReloadScene, &GSM::SceneManageDomain::ReloadScene}, "Root+A", "A"},
        {"Reload then Next", true, {&GSM::SceneManageDomain::ReloadScene, &GSM::SceneManageDomain::NextScene}, "Root+A", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        context.Scenes().UnloadEverything();
        context.Scenes().LoadSceneNow(c.overRoot ? "Root" : "Game");
        Answer(0);
        GSM::SceneManageDomain loader(scenario);
        for (auto command : c.commands) {
            (loader.*command)();
        }
        context.Step(30);
        EXPECT_EQ(Loaded(), c.loaded);
        EXPECT_EQ(Active(), c.current);
        EXPECT_EQ(loader.CurrentScene(), c.current);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    }
}

TEST_F(SceneFlowTest, AFailedLoadIsLoggedAndTheNextCommandStillRuns)
{
    test::LogCapture log;
    context.Scenes().LoadSceneNow("Root");
    scenario->FixScenario("Missing");
    GSM::SceneManageDomain loader(scenario);
    loader.NextScene(); // waits for the failing first load, then unloads "Missing": fails too
    scenario->UnFixScenario();
    Answer(1);
    loader.NextScene();
    context.Step(30);
    EXPECT_GE(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("Missing"));
    EXPECT_EQ(loader.CurrentScene(), "Missing"); // nothing is rolled back
    EXPECT_EQ(Loaded(), "Root");
}

/// A provider whose completion the test decides.
class ManualProvider final : public PEL::Domain::ILoadStageIndexProvider {
public:
    bool completed = false;
    bool Completed() const override { return completed; }
    int GetLoadStageIndex() override { return 0; }
    void ResetRandomStageIndex() override {}
};

TEST_F(SceneFlowTest, ControllerCreatesTheLoaderOnceTheProviderCompletedAndHoldsEarlierCommands)
{
    test::LogCapture log;
    auto provider = std::make_shared<ManualProvider>();
    PEL::Domain::CustomSceneManageDomain controller(scenario, provider);
    context.Scenes().LoadSceneNow("Root"); // the first scene comes after the project container
    Answer(0);
    controller.GameClear();   // no current scene yet: marks nothing
    controller.ReloadScene(); // held, then reloads A once it is loaded
    context.Step(3);
    EXPECT_FALSE(controller.IsReady());
    EXPECT_EQ(Loaded(), "Root");
    provider->completed = true;
    context.Step(1);
    ASSERT_TRUE(controller.IsReady());
    EXPECT_EQ(controller.Loader()->CurrentScene(), "A"); // the loader saw "Root" active
    calls.Clear();
    Settle();
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"build A over Root+A"})); // the held reload
    EXPECT_EQ(Loaded(), "Root+A");
    EXPECT_EQ(store.GetInt("GameScenePlayProgress", -1), 0); // the early GameClear marked nothing
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    controller.GameClear();
    EXPECT_EQ(store.GetInt("GameScenePlayProgress", 0), 1);
}

TEST_F(SceneFlowTest, ControllerIsReadyAfterTheFirstFrameWithACompletedProvider)
{
    auto provider = std::make_shared<ManualProvider>();
    provider->completed = true;
    PEL::Domain::CustomSceneManageDomain controller(scenario, provider);
    EXPECT_FALSE(controller.IsReady());
    context.Step(1);
    EXPECT_TRUE(controller.IsReady());
}

/// The cover image with its fade presenter, injected from a container holding the fade service.
class SceneFadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        container = engine::Container::Create("Project");
        container->BindInterfacesAndSelfTo<Core::Domain::SceneFadeDomain>().AsSingle();
        fade = container->Resolve<Core::Domain::SceneFadeDomain>();
        engine::Scene& scene = context.CreateScene("Root");
        scene.SetContainer(container);
        engine::CreationBatch batch(context.Scenes(), context.Scenes().InjectorFor(scene));
        engine::GameObject& cover = scene.CreateObject("Cover");
        image = &cover.AddComponent<engine::Image>();
        image->SetColor({0.0f, 0.0f, 0.0f, 0.0f});
        image->SetPointerTarget(false);
        cover.AddComponent<Core::Presenter::SceneFadePresenter>()._image = engine::Handle<engine::Image>(*image);
    }

    test::SceneTestContext context;
    std::shared_ptr<engine::Container> container;
    std::shared_ptr<Core::Domain::SceneFadeDomain> fade;
    engine::Image* image = nullptr;
};

TEST_F(SceneFadeTest, FadeOutDuringAFadeInGoesDownFromTheAlphaReachedAndLetsThePointerThroughAtOnce)
{
    EXPECT_EQ(container->Resolve<Core::Domain::ISceneFade>().get(), fade.get());
    fade->FadeIn();
    EXPECT_TRUE(image->PointerTarget());
    context.StepSeconds(0.1);
    const float reached = image->Alpha();
    ASSERT_GT(reached, 0.0f);
    ASSERT_LT(reached, 1.0f);
    fade->FadeOut();
    EXPECT_FALSE(image->PointerTarget());
    context.Step(1);
    EXPECT_LE(image->Alpha(), reached);
    EXPECT_GT(image->Alpha(), 0.0f);
    context.StepSeconds(0.4);
    EXPECT_GT(image->Alpha(), 0.0f); // 0.5 s from the alpha reached
    context.StepSeconds(0.15);
    EXPECT_EQ(image->Alpha(), 0.0f);
}

TEST_F(SceneFadeTest, FadeInTwiceRestartsTheQuarterSecondFade)
{
    fade->FadeIn();
    context.StepSeconds(0.2);
    fade->FadeIn();
    context.StepSeconds(0.2);
    EXPECT_LT(image->Alpha(), 1.0f); // restarted, so not done 0.4 s after the first
    context.StepSeconds(0.1);
    EXPECT_EQ(image->Alpha(), 1.0f);
    EXPECT_TRUE(image->PointerTarget());
}

// The cover's fades take exactly their time (0.25 s in, 0.5 s out, in frames of 1/60 s), on the
// default out-quad curve: three quarters of the way at half the time.
TEST_F(SceneFadeTest, FadesTakeAQuarterSecondInAndHalfASecondOut)
{
    struct Case {
        const char* name;
        bool in;
        double seconds;
    };
    constexpr double kFrame = 1.0 / 60.0;
    for (const Case& c : {Case{"in", true, 0.25}, Case{"out", false, 0.5}}) {
        SCOPED_TRACE(c.name);
        const float from = c.in ? 0.0f : 1.0f;
        const float to = 1.0f - from;
        image->SetAlpha(from);
        c.in ? fade->FadeIn() : fade->FadeOut();
        const double start = context.GetClock().time;
        std::vector<std::pair<double, float>> samples;
        while (image->Alpha() != to && samples.size() < 120) {
            context.Step(1);
            samples.emplace_back(context.GetClock().time - start, image->Alpha());
        }
        ASSERT_EQ(image->Alpha(), to);
        const double took = samples.back().first;
        EXPECT_GE(took, c.seconds - 1e-9);
        EXPECT_LE(took, c.seconds + kFrame + 1e-9);
        const auto half = std::min_element(samples.begin(), samples.end(), [&](const auto& a, const auto& b) {
            return std::abs(a.first - c.seconds / 2.0) < std::abs(b.first - c.seconds / 2.0);
        });
        EXPECT_NEAR(std::abs(half->second - from), 0.75f, 0.05f) << "at " << half->first << " s";
        for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
            EXPECT_NE(samples[i].second, to) << "done before its time, at " << samples[i].first;
        }
    }
}

// A fade-in over the longer fade-out ends with the cover shown and catching the pointer: the
// fade-out it replaced does not go on under it.
TEST_F(SceneFadeTest, FadeInDuringTheLongerFadeOutEndsShownAndCatchingThePointer)
{
    image->SetAlpha(1.0f);
    fade->FadeOut();
    context.StepSeconds(0.1);
    fade->FadeIn();
    context.StepSeconds(1.0);
    EXPECT_EQ(image->Alpha(), 1.0f);
    EXPECT_TRUE(image->PointerTarget());
}

TEST_F(SceneFadeTest, DisablingThePresenterStopsTheFadeWhereItIs)
{
    fade->FadeIn();
    context.StepSeconds(0.1);
    context.Scenes().FindFirst<Core::Presenter::SceneFadePresenter>()->SetEnabled(false);
    const float reached = image->Alpha();
    ASSERT_GT(reached, 0.0f);
    ASSERT_LT(reached, 1.0f);
    context.StepSeconds(1.0);
    EXPECT_EQ(image->Alpha(), reached);
}

} // namespace
