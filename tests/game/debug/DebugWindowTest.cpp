#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/di/Container.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/rx/Rx.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GamePhaseDomain.h"
#include "game/core/GameSettings.h"
#include "game/core/PelorinGamePhase.h"
#include "game/debug/DebugControls.h"
#include "game/debug/DebugWindowPresenter.h"
#include "game/debug/DebugWindowTemplate.h"
#include "game/debug/DebugWindowUiPresenter.h"
#include "game/core/IStageStepper.h"
#include "tests/engine/prefs/TempDataFolder.h"
#include "tests/support/TestSupport.h"

namespace {

using Core::GameSettings;
using PEL::Definition::PelorinGamePhase;

constexpr const char* kScene = "DebugTestGame";
constexpr const char* kControls = "DebugCanvas/DebugControls/";
constexpr const char* kWindowParent = "DebugCanvas/DebugControls/DebugWindowParent";

/// Records the stage buttons' calls.
class RecordingStepper final : public engine::Component, public PEL::Presenter::IStageStepper {
public:
    explicit RecordingStepper(test::CallRecorder& calls) : _calls(calls) {}
    void NextStage() override { _calls.Add("NextStage"); }
    void PreStage() override { _calls.Add("PreStage"); }

private:
    test::CallRecorder& _calls;
};

/// A game scene with a phase holder in its container, a finger pointer, optionally a stage loop,
/// and the debug controls; a store on disk; a headless UI to click through.
class DebugWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Hacking::DebugControlsBuilt()) {
            GTEST_SKIP() << "this build has no debug controls (PELORIN_DEBUG_CONTROLS=OFF)";
        }
        GameSettings::Reset();
        (void)store.Open(folder.Dir());
        engine::PreferenceStore::SetCurrent(&store);
        context.Scenes().Register(kScene, [this](engine::Scene& scene) { Build(scene); });
        context.Scenes().SceneLoaded().Add([this](engine::Scene& scene, engine::LoadSceneMode) {
            calls.Add("loaded " + scene.Name());
        });
        ASSERT_NE(context.Scenes().LoadSceneNow(kScene), nullptr);
        context.Step();
        calls.Clear();
    }

    void TearDown() override
    {
        phaseSubscription.Dispose();
        context.engine.Shutdown();
        engine::PreferenceStore::SetCurrent(nullptr);
        GameSettings::Reset();
    }

    void Build(engine::Scene& scene)
    {
        auto container = engine::Container::CreateForScene(scene, [](engine::Container& c) {
            c.BindInterfacesTo<GPM::GamePhaseDomain>().AsSingle();
        });
        phaseSubscription.Dispose();
        phases = container->Resolve<GPM::IGamePhaseController>();
        phaseSubscription = container->Resolve<GPM::IGamePhasePresenter>()->ObservablePhase().Subscribe(
            [this](const std::int32_t& phase) { calls.Add("phase " + std::to_string(phase)); });
        if (withStageLoop) {
            scene.CreateObject("StageManager").AddComponent<RecordingStepper>(calls);
        }
        engine::GameObject& finger = scene.CreateObject("FingerPointer");
        presenter = Hacking::AddDebugControls(scene, &finger);
        if (presenter && changeTemplate) {
            presenter->_debugWindow = changeTemplate;
        }
    }

    bool Click(const std::string& path) { return ui.Click(path); }
    /// Unfolds the debug buttons and clicks the open button.
    void OpenWindow()
    {
        if (!context.Scenes().FindObject(std::string(kControls) + "DebugButtons")->ActiveSelf()) {
            ASSERT_TRUE(Click(std::string(kControls) + "DebugToggle"));
        }
        ASSERT_TRUE(Click(std::string(kControls) + "DebugButtons/OpenWindow"));
    }
    std::vector<engine::GameObject*> Windows()
    {
        std::vector<engine::GameObject*> windows;
        for (engine::Transform* child : context.Scenes().FindObject(kWindowParent)->transform().Children()) {
            if (!child->gameObject().IsDestroyRequested()) {
                windows.push_back(&child->gameObject());
            }
        }
        return windows;
    }
    template <class T>
    T* Control(engine::GameObject& window, const char* name) const
    {
        return window.transform().Find(std::string("Panel/") + name)->gameObject().GetComponent<T>();
    }
    double TimeScale() const { return context.engine.TimeScale(); }

    test::TempDataFolder folder;
    engine::PreferenceStore store;
    test::SceneTestContext context;
    engine::UiSystem ui{context.engine};
    test::CallRecorder calls;
    std::shared_ptr<GPM::IGamePhaseController> phases;
    engine::rx::Disposable phaseSubscription;
    Hacking::Presenter::DebugWindowPresenter* presenter = nullptr;
    bool withStageLoop = true;
    Hacking::Presenter::DebugWindowPresenter::WindowTemplate changeTemplate;
};

// Open pauses; the switches and sliders write the settings at once (sliders update their labels);
// close resumes and keeps every change without a reload.
TEST_F(DebugWindowTest, OpeningPausesAndClosingResumesKeepingTheChangedSettings)
{
    GameSettings::JumpPower = 12.5f;
    EXPECT_FALSE(context.Scenes().FindObject(std::string(kControls) + "DebugButtons")->ActiveSelf());
    OpenWindow();
    EXPECT_EQ(TimeScale(), 0.0);
    ASSERT_EQ(Windows().size(), 1u);
    engine::GameObject& window = *Windows()[0];
    EXPECT_EQ(window.Name(), "DebugWindow");

    // The sliders are set up on the window's first frame, which comes while time stands still.
    const double pausedAt = context.GetClock().time;
    context.Step(3);
    EXPECT_EQ(context.GetClock().time, pausedAt);
    auto* magmaLabel = Control<engine::Label>(window, "MagmaSpeedValue");
    auto* jumpLabel = Control<engine::Label>(window, "JumpPowerValue");
    EXPECT_EQ(magmaLabel->Text(), "0.00");
    EXPECT_EQ(jumpLabel->Text(), "12.50");
    EXPECT_FLOAT_EQ(Control<engine::Slider>(window, "JumpPowerSlider")->Value(), 12.5f);

    ASSERT_TRUE(Click(std::string(kWindowParent) + "/DebugWindow/Panel/JumpToggle"));
    ASSERT_TRUE(Click(std::string(kWindowParent) + "/DebugWindow/Panel/SlowFallToggle"));
    EXPECT_TRUE(GameSettings::Jump);
    EXPECT_TRUE(GameSettings::SlowFall);
    EXPECT_FALSE(GameSettings::UseFingerPoint);
    Control<engine::Slider>(window, "MagmaSpeedSlider")->SetValue(4.5f);
    EXPECT_FLOAT_EQ(GameSettings::MagmaSpeed, 4.5f);
    EXPECT_EQ(magmaLabel->Text(), "4.50");
    Control<engine::Slider>(window, "JumpPowerSlider")->SetValue(40.0f);
    EXPECT_FLOAT_EQ(GameSettings::JumpPower, 40.0f);
    EXPECT_EQ(jumpLabel->Text(), "40.00");

    ASSERT_TRUE(Click(std::string(kWindowParent) + "/DebugWindow/Panel/CloseButton"));
    EXPECT_EQ(TimeScale(), 1.0);
    context.Step();
    EXPECT_TRUE(Windows().empty());
    EXPECT_TRUE(calls.Matching("loaded").empty());
    EXPECT_TRUE(GameSettings::Jump);
    EXPECT_TRUE(GameSettings::SlowFall);
    EXPECT_FLOAT_EQ(GameSettings::MagmaSpeed, 4.5f);
    EXPECT_FLOAT_EQ(GameSettings::JumpPower, 40.0f);

    // A new window starts from the settings as they now are.
    OpenWindow();
    context.Step();
    engine::GameObject& again = *Windows()[0];
    EXPECT_TRUE(Control<engine::Toggle>(again, "JumpToggle")->IsOn());
    EXPECT_FALSE(Control<engine::Toggle>(again, "FingerToggle")->IsOn());
    EXPECT_EQ(Control<engine::Label>(again, "MagmaSpeedValue")->Text(), "4.50");
}

// OK: time resumes, the phase goes to WaitStart, then the scene is reloaded; the reloaded scene
// shows the finger pointer that was switched on.
TEST_F(DebugWindowTest, OkSetsWaitStartThenReloadsTheActiveScene)
{
    phases->SetPhase(PelorinGamePhase::Playing);
    EXPECT_FALSE(context.Scenes().FindObject("FingerPointer")->ActiveSelf());
    OpenWindow();
    context.Step();
    ASSERT_TRUE(Click(std::string(kWindowParent) + "/DebugWindow/Panel/FingerToggle"));
    EXPECT_TRUE(GameSettings::UseFingerPoint);
    // The finger pointer is read when the controls are created: no change before the reload.
    EXPECT_FALSE(context.Scenes().FindObject("FingerPointer")->ActiveSelf());
    calls.Clear();

    ASSERT_TRUE(Click(std::string(kWindowParent) + "/DebugWindow/Panel/OkButton"));
    EXPECT_EQ(TimeScale(), 1.0);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"phase 0"}));
    context.Step();
    // The new scene's holder starts at WaitStart too.
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"phase 0", "phase 0", "loaded DebugTestGame"}));
    EXPECT_TRUE(Windows().empty());
    EXPECT_TRUE(context.Scenes().FindObject("FingerPointer")->ActiveSelf());
    EXPECT_TRUE(GameSettings::UseFingerPoint);
}

// Data clear deletes every key, prefixed or not, the consent answer included, commits the empty
// store, resumes time and reloads.
TEST_F(DebugWindowTest, DataClearDeletesEveryStoredKeyAndReloads)
{
    const std::vector<std::string> keys = {
        "StageNo", "VantrelVYGzKj9ra9U8QM65", "GameScenePlayProgress", "vT1BCWzMG40a51cq",
        "decidedPlayStageIndexDelta1.0.0", "SelectedAnimal", "57a7125d7d5249b5aa7c1d724b02eaeb",
        "679881c151864ffaa8fd30e091aeebdb",
    };
    for (const std::string& key : keys) {
        store.SetInt(key, 3);
    }
    store.SetString("SomethingElse", "text");
    ASSERT_TRUE(store.Save());

    OpenWindow();
    context.Step();
    ASSERT_TRUE(Click(std::string(kWindowParent) + "/DebugWindow/Panel/DataClearButton"));
    EXPECT_EQ(TimeScale(), 1.0);
    for (const std::string& key : keys) {
        EXPECT_FALSE(store.HasKey(key)) << key;
    }
    EXPECT_FALSE(store.HasKey("SomethingElse"));
    context.Step();
    EXPECT_EQ(calls.Matching("loaded"), (std::vector<std::string>{"loaded DebugTestGame"}));
    EXPECT_TRUE(Windows().empty());

    // On disk as well: the next launch finds nothing, so it asks for the region again.
    engine::PreferenceStore reopened;
    (void)reopened.Open(folder.Dir());
    for (const std::string& key : keys) {
        EXPECT_FALSE(reopened.HasKey(key)) << key;
    }
}

// Two clicks make two windows; closing one resumes time while the other stays open and works.
TEST_F(DebugWindowTest, TwoWindowsEachCloseAndResumeTime)
{
    OpenWindow();
    OpenWindow();
    context.Step();
    ASSERT_EQ(Windows().size(), 2u);
    EXPECT_EQ(presenter->OpenWindows().size(), 2u);
    EXPECT_EQ(TimeScale(), 0.0);

    engine::GameObject& second = *Windows()[1];
    ASSERT_TRUE(ui.Click(Windows()[0]->transform().Find("Panel/CloseButton")->gameObject()));
    EXPECT_EQ(TimeScale(), 1.0);
    context.Step();
    ASSERT_EQ(Windows().size(), 1u);
    EXPECT_EQ(Windows()[0], &second);

    // The window left open still writes the settings and closes.
    ASSERT_TRUE(ui.Click(second.transform().Find("Panel/JumpToggle")->gameObject()));
    EXPECT_TRUE(GameSettings::Jump);
    ASSERT_TRUE(ui.Click(second.transform().Find("Panel/CloseButton")->gameObject()));
    context.Step();
    EXPECT_TRUE(Windows().empty());
    EXPECT_TRUE(presenter->OpenWindows().empty());
}

// A window made without its jump switch works, and leaves the jump setting as it was.
TEST_F(DebugWindowTest, WindowWithoutAJumpSwitchLeavesJumpAlone)
{
    changeTemplate = [](engine::Transform& parent) -> engine::GameObject& {
        engine::GameObject& window = Hacking::DebugWindowTemplate(parent);
        window.GetComponent<PEL::Presenter::DebugWindowUiPresenter>()->_jumpToggle = nullptr;
        return window;
    };
    context.Scenes().LoadSceneAsync(kScene);
    context.Step();
    GameSettings::Jump = true;
    OpenWindow();
    context.Step();
    engine::GameObject& window = *Windows()[0];
    // The unassigned switch is not set from the setting, and flipping it writes nothing.
    EXPECT_FALSE(Control<engine::Toggle>(window, "JumpToggle")->IsOn());
    ASSERT_TRUE(ui.Click(window.transform().Find("Panel/JumpToggle")->gameObject()));
    EXPECT_TRUE(GameSettings::Jump);
    ASSERT_TRUE(ui.Click(window.transform().Find("Panel/SlowFallToggle")->gameObject()));
    EXPECT_TRUE(GameSettings::SlowFall);
    ASSERT_TRUE(ui.Click(window.transform().Find("Panel/CloseButton")->gameObject()));
    EXPECT_EQ(TimeScale(), 1.0);
}

// The stage buttons forward to the scene's stage loop; without one they do nothing (one warning).
TEST_F(DebugWindowTest, StageButtonsForwardToTheStageLoop)
{
    ASSERT_TRUE(Click(std::string(kControls) + "DebugToggle"));
    ASSERT_TRUE(Click(std::string(kControls) + "DebugButtons/NextStage"));
    ASSERT_TRUE(Click(std::string(kControls) + "DebugButtons/PreStage"));
    ASSERT_TRUE(Click(std::string(kControls) + "DebugButtons/NextStage"));
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"NextStage", "PreStage", "NextStage"}));

    // The small button folds the buttons away again.
    ASSERT_TRUE(Click(std::string(kControls) + "DebugToggle"));
    EXPECT_FALSE(Click(std::string(kControls) + "DebugButtons/NextStage"));

    test::LogCapture log;
    withStageLoop = false;
    context.Scenes().LoadSceneAsync(kScene);
    context.Step();
    EXPECT_TRUE(log.Contains("no stage loop"));
    calls.Clear();
    ASSERT_TRUE(Click(std::string(kControls) + "DebugToggle"));
    ASSERT_TRUE(Click(std::string(kControls) + "DebugButtons/NextStage"));
    EXPECT_TRUE(calls.Calls().empty());
}

// Pausing is undone by the window only: when no window can be made, time is left running.
TEST_F(DebugWindowTest, NoWindowTemplateLeavesTimeRunning)
{
    test::LogCapture log;
    presenter->_debugWindow = nullptr;
    OpenWindow();
    EXPECT_EQ(TimeScale(), 1.0);
    EXPECT_TRUE(Windows().empty());
    EXPECT_TRUE(log.Contains("cannot open the debug window"));
}

// The build option decides whether the game scene gets the controls at all.
TEST(DebugControlsBuildTest, ControlsExistExactlyWhenTheBuildCarriesThem)
{
    test::SceneTestContext context;
    engine::Scene& scene = context.CreateScene();
    auto* presenter = Hacking::AddDebugControls(scene, nullptr);
    EXPECT_EQ(presenter != nullptr, Hacking::DebugControlsBuilt());
    EXPECT_EQ(scene.Find("DebugCanvas") != nullptr, Hacking::DebugControlsBuilt());
    if (!Hacking::DebugControlsBuilt()) {
        EXPECT_TRUE(scene.Objects().empty());
    }
}

} // namespace
