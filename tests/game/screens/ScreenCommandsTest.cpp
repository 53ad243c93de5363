/*
 * Follows a screen command, called directly or through the retry button, down to the scene
 * controller. The controller is replaced by one that records its calls, and the first fixture also
 * logs phase changes into the same recorder, so the order between the two can be checked as one
 * list. That fixture wires the objects by hand, while the second resolves them from a scene
 * container and steps a real trigger, fader and button. Both make a store member the current
 * preference store in SetUp and must clear it in TearDown, because the store dies with the
 * fixture.
 */
#include <gtest/gtest.h>

#include "engine/di/Container.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GamePhaseDomain.h"
#include "game/core/GlobalValueDomain.h"
#include "game/core/PelorinGamePhaseTrigger.h"
#include "game/flow/ISceneController.h"
#include "game/flow/StageProgressDomain.h"
#include "game/flow/UniquePlayerPrefs.h"
#include "game/screens/CanvasFadePresenter.h"
#include "game/screens/PelorinScreenDomain.h"
#include "game/screens/RetryButtonPresenter.h"
#include "tests/support/TestSupport.h"

namespace {

using PEL::Definition::PelorinGamePhase;

/// Records the scene commands it is given, into the shared call log.
class RecordingSceneController final : public GSM::ISceneController {
public:
    // Keeps only a reference, so the recorder must outlive the controller; both fixtures declare
    // calls ahead of whatever owns the controller.
    explicit RecordingSceneController(test::CallRecorder& calls) : _calls(calls) {}
    void ReloadScene() override { _calls.Add("ReloadScene"); }
    void NextScene() override { _calls.Add("NextScene"); }
    void GameClear() override { _calls.Add("GameClear"); }

private:
    test::CallRecorder& _calls;
};

/// The screen commands on one phase holder, a memory store and a recording scene controller; the
/// phase stream and the AutoLoad flag write into the same call log.
class ScreenDomainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the prefs are created, so that whatever they do with the current store
        // stays inside this fixture.
        engine::PreferenceStore::SetCurrent(&store);
        prefs = std::make_shared<SDM::UniquePlayerPrefs>("Vantrel");
        progress = std::make_shared<SDM::StageProgressDomain>(prefs);
        NewScene();
    }

    /// A new phase model with its own screen commands (what a scene load brings).
    void NewScene()
    {
        // The old subscription goes first, so the model being replaced can no longer write into
        // the log. The prefs and progress are kept, as they outlast a scene.
        subscription.Dispose();
        phases = std::make_shared<GPM::GamePhaseDomain>();
        flags = std::make_shared<Core::GlobalValueDomain>();
        // The same phase object fills both phase parameters, so the commands act on the very model
        // that the subscription below listens to.
        screen = std::make_shared<PEL::Domain::PelorinScreenDomain>(std::make_shared<RecordingSceneController>(calls),
                                                                     phases, phases, progress, flags);
        // The suffix records whether AutoLoad was already raised when the phase arrived. A plain
        // "phase Retry" therefore proves that the phase was announced before the flag was set.
        subscription = phases->ObservablePhase<PelorinGamePhase>().Subscribe([this](const PelorinGamePhase& p) {
            calls.Add("phase " + PEL::Definition::PhaseName(p) + (flags->AutoLoad ? " autoload" : ""));
        });
        // Drops anything logged while subscribing, so a test sees only what it caused.
        calls.Clear();
    }
    void TearDown() override
    {
        subscription.Dispose();
        engine::PreferenceStore::SetCurrent(nullptr);
    }

    engine::PreferenceStore store;
    test::CallRecorder calls;
    std::shared_ptr<GPM::GamePhaseDomain> phases;
    std::shared_ptr<SDM::UniquePlayerPrefs> prefs;
    std::shared_ptr<SDM::StageProgressDomain> progress;
    std::shared_ptr<Core::GlobalValueDomain> flags;
    std::shared_ptr<PEL::Domain::PelorinScreenDomain> screen;
    engine::rx::Disposable subscription;
};

TEST_F(ScreenDomainTest, FirstCommandOfAPhaseModelWinsTheOthersAreIgnored)
{
    using Command = void (PEL::Domain::IPelorinScreen::*)();
    struct Case {
        const char* name;
        Command first;
        Command second;
        const char* sceneCall;
    };
    // Both commands move to the Retry phase, so only the scene call tells which one won. For
    // "NextStage, Retry" the log must read "phase Retry", "NextScene", with no ReloadScene after
    // it.
    const Case cases[] = {
        {"Retry, Retry", &PEL::Domain::IPelorinScreen::Retry, &PEL::Domain::IPelorinScreen::Retry, "ReloadScene"},
        {"Retry, NextStage", &PEL::Domain::IPelorinScreen::Retry, &PEL::Domain::IPelorinScreen::NextStage, "ReloadScene"},
        {"NextStage, Retry", &PEL::Domain::IPelorinScreen::NextStage, &PEL::Domain::IPelorinScreen::Retry, "NextScene"},
        {"NextStage, NextStage", &PEL::Domain::IPelorinScreen::NextStage, &PEL::Domain::IPelorinScreen::NextStage, "NextScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a new phase model and new screen commands, because the old pair ignores
        // further commands once one has been accepted.
        NewScene();
        phases->SetPhase(PelorinGamePhase::ShowResult);
        // Removes the "phase ShowResult" entry that the line above has just logged.
        calls.Clear();
        ((*screen).*c.first)();
        flags->AutoLoad = false; // a second command would raise it again
        ((*screen).*c.second)();
        // Subscribers hear Retry before the flag is raised and before any scene work.
        EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"phase Retry", c.sceneCall}));
        EXPECT_FALSE(flags->AutoLoad);
        EXPECT_EQ(screen->Phase(), PelorinGamePhase::Retry);
    }
}

TEST_F(ScreenDomainTest, CommandRaisesAutoLoadBeforeTheSceneCommand)
{
    // Samples the flag at the moment of the scene call, which a check after the command could not
    // do. As seen starts false, a call that never comes fails the test too.
    struct FlagWatcher final : GSM::ISceneController {
        Core::GlobalValueDomain* flags;
        bool seen = false;
        void ReloadScene() override { seen = flags->AutoLoad; }
        void NextScene() override { seen = flags->AutoLoad; }
        void GameClear() override {}
    };
    auto watcher = std::make_shared<FlagWatcher>();
    watcher->flags = flags.get();
    // A second set of screen commands over the fixture's phases and flags; the fixture's own
    // screen stays unused here, so this Retry is the first command the model gets.
    PEL::Domain::PelorinScreenDomain watched(watcher, phases, phases, progress, flags);
    watched.Retry();
    EXPECT_TRUE(watcher->seen);
    EXPECT_TRUE(flags->AutoLoad);
}

TEST_F(ScreenDomainTest, NextStageLeavesTheStoredCounterAsItWas)
{
    // A stored 5 makes both a reset and an increment visible, as either would change the value
    // read back.
    progress->OverwriteStageProgressForDebug(5);
    screen->NextStage();
    EXPECT_EQ(progress->GetProgress(), 5);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"phase Retry", "NextScene"}));
}

TEST_F(ScreenDomainTest, GameClearAndGoToTitleChangeNothing)
{
    phases->SetPhase(PelorinGamePhase::ShowResult);
    calls.Clear();
    screen->GameClear();
    screen->GoToTitle();
    // Phase changes and scene calls share this log, so its being empty rules out both, including a
    // call to the controller's own GameClear.
    EXPECT_TRUE(calls.Calls().empty());
    EXPECT_FALSE(flags->AutoLoad);
    EXPECT_EQ(screen->Phase(), PelorinGamePhase::ShowResult);
}

/// A scene with the retry button group: a Retry trigger on GameClear with a 1 s enter delay, the
/// group's UI group and fader, and its button; the screen commands come from the scene container.
class RetryGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::PreferenceStore::SetCurrent(&store);
        container = engine::Container::Create("Scene");
        container->Bind<GSM::ISceneController>().FromInstance(std::make_shared<RecordingSceneController>(calls)).AsSingle();
        // Bound as one cached instance, so a phase set through the controller resolved below
        // reaches the trigger in the scene.
        container->BindInterfacesTo<GPM::GamePhaseDomain>().AsCached();
        container->Bind<SDM::IPlayerPrefs>().FromInstance(std::make_shared<SDM::UniquePlayerPrefs>("Vantrel")).AsSingle();
        container->BindInterfacesTo<SDM::StageProgressDomain>().AsSingle();
        container->Bind<Core::GlobalValueDomain>().AsSingle();
        container->BindInterfacesTo<PEL::Domain::PelorinScreenDomain>().AsCached();
        phases = container->Resolve<GPM::IGamePhaseController>();

        engine::Scene& scene = context.CreateScene();
        scene.SetContainer(container);
        // The batch is a local that closes when SetUp returns, so the presenter's handles,
        // assigned last, are in place before it ends.
        engine::CreationBatch batch(context.Scenes(), context.Scenes().InjectorFor(scene));
        auto& trigger = scene.CreateObject("ClearTrigger")
                            .AddComponent<PEL::Presenter::PelorinGamePhaseTrigger>(PelorinGamePhase::GameClear, 1.0f);
        engine::GameObject& groupObject = scene.CreateObject("RetryGroup");
        group = &groupObject.AddComponent<engine::UiGroup>();
        auto& fader = groupObject.AddComponent<Util::CanvasFadePresenter>();
        // Made a child of the group object, so the group's flags decide whether the button takes a
        // click.
        button = &scene.CreateObject("Button", &groupObject.transform()).AddComponent<engine::Button>();
        auto& presenter = groupObject.AddComponent<PEL::Presenter::RetryButtonPresenter>();
        presenter._clearTrigger = engine::Handle<GPM::GamePhaseTriggerBase>(trigger);
        presenter._fadePresenter = engine::Handle<Util::CanvasFadePresenter>(fader);
        presenter._nextStageButton = engine::Handle<engine::Button>(*button);
    }
    void TearDown() override { engine::PreferenceStore::SetCurrent(nullptr); }

    engine::PreferenceStore store;
    test::CallRecorder calls;
    test::SceneTestContext context;
    engine::UiSystem ui{context.engine, false};
    std::shared_ptr<engine::Container> container;
    std::shared_ptr<GPM::IGamePhaseController> phases;
    engine::UiGroup* group = nullptr;
    engine::Button* button = nullptr;
};

TEST_F(RetryGroupTest, HiddenAtOnceThenShownByTheTriggerAndUsableOnlyWhenFadedIn)
{
    // No step has run yet: the flags are already off when SetUp returns, while the alpha is
    // checked only after the first update.
    EXPECT_FALSE(group->Interactable());
    EXPECT_FALSE(group->BlocksPointer());
    context.Step(1);
    EXPECT_EQ(group->Alpha(), 0.0f);

    phases->SetPhase(PelorinGamePhase::GameClear);
    // The times add up from the phase change: 0.9 s is still inside the 1 s delay, 1.25 s is
    // partway through the fade, and 1.55 s is past its end. A change to the delay or the fade
    // length has to keep these three points apart.
    context.StepSeconds(0.9);
    EXPECT_EQ(group->Alpha(), 0.0f); // the trigger's enter delay
    context.StepSeconds(0.35);
    EXPECT_GT(group->Alpha(), 0.0f);
    EXPECT_FALSE(ui.Click(button->gameObject())); // still fading in
    context.StepSeconds(0.3);
    EXPECT_EQ(group->Alpha(), 1.0f);
    EXPECT_TRUE(group->Interactable());
    EXPECT_TRUE(ui.Click(button->gameObject()));
    // The click refused during the fade left no entry. Phases do not appear either, since this
    // fixture does not subscribe the log to them.
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"ReloadScene"}));
}

TEST_F(RetryGroupTest, EveryClickLogsRetryOnlyTheFirstReloads)
{
    test::LogCapture log;
    phases->SetPhase(PelorinGamePhase::GameClear);
    // Long enough for the 1 s delay and the fade after it, so the button is usable from the first
    // click.
    context.StepSeconds(2.0);
    for (int i = 0; i < 3; ++i) {
        // No step runs between the clicks, and the button goes on accepting them after the first
        // one has started the reload.
        EXPECT_TRUE(ui.Click(button->gameObject()));
    }
    std::size_t retries = 0;
    for (const auto& [level, text] : log.Lines()) {
        // Adds 1 for a match and 0 otherwise. The text must equal "Retry" exactly, so longer lines
        // containing the word are not counted.
        retries += level == engine::LogLevel::Info && text == "Retry";
    }
    EXPECT_EQ(retries, 3u);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"ReloadScene"}));
    EXPECT_EQ(container->Resolve<PEL::Domain::IPelorinScreen>().get(),
              container->Resolve<PEL::Domain::IPelorinScreen>().get()); // one per scene binding
}

} // namespace
