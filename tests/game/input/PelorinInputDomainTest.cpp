#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiGroup.h"
#include "game/input/PlayingInputBehaviour.h"
#include "game/input/ReadyInputBehaviour.h"
#include "tests/game/input/InputTestScene.h"

namespace {

using inputtest::Down;
using inputtest::Held;
using inputtest::InputTestScene;
using inputtest::Up;
using PEL::Definition::PelorinGamePhase;
using PEL::Domain::IInputBehaviour;
using PEL::Domain::PlayingInputBehaviour;
using PEL::Domain::ReadyInputBehaviour;

enum class Kind { None, Ready, Playing };

Kind KindOf(const std::shared_ptr<const IInputBehaviour>& behaviour)
{
    if (!behaviour) {
        return Kind::None;
    }
    if (dynamic_cast<const ReadyInputBehaviour*>(behaviour.get())) {
        return Kind::Ready;
    }
    return dynamic_cast<const PlayingInputBehaviour*>(behaviour.get()) ? Kind::Playing : Kind::None;
}

using DispatcherTest = InputTestScene;

// Every phase change drops the behaviour at once; Ready and Playing get a fresh one each time,
// and a write of the current phase changes nothing.
TEST_F(DispatcherTest, EveryPhaseChangeDropsTheBehaviourAndReadyAndPlayingInstallAFreshOne)
{
    LoadGame();
    EXPECT_EQ(KindOf(Dispatcher()->InputBehaviour()), Kind::None) << "WaitStart at scene start";

    struct Write {
        PelorinGamePhase phase;
        Kind installed;
        bool replaced;
    };
    const std::vector<Write> writes = {
        {PelorinGamePhase::Ready, Kind::Ready, true},
        {PelorinGamePhase::Ready, Kind::Ready, false},
        {PelorinGamePhase::Playing, Kind::Playing, true},
        {PelorinGamePhase::Playing, Kind::Playing, false},
        {PelorinGamePhase::Ready, Kind::Ready, true},
        {PelorinGamePhase::Draw, Kind::None, true},
        {PelorinGamePhase::Playing, Kind::Playing, true},
        {PelorinGamePhase::GameOver, Kind::None, true},
        {PelorinGamePhase::Playing, Kind::Playing, true},
        {PelorinGamePhase::GameClear, Kind::None, true},
        {PelorinGamePhase::Playing, Kind::Playing, true},
        {PelorinGamePhase::Shop, Kind::None, true},
        {PelorinGamePhase::Ready, Kind::Ready, true},
        {PelorinGamePhase::Settings, Kind::None, true},
        {PelorinGamePhase::Playing, Kind::Playing, true},
        {PelorinGamePhase::Retry, Kind::None, true},
        {PelorinGamePhase::Ready, Kind::Ready, true},
        {static_cast<PelorinGamePhase>(42), Kind::None, true},
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(PEL::Definition::PhaseName(write.phase));
        std::weak_ptr<const IInputBehaviour> before = Dispatcher()->InputBehaviour();
        phase->SetPhase(write.phase);
        const auto now = Dispatcher()->InputBehaviour();
        EXPECT_EQ(KindOf(now), write.installed);
        if (write.replaced) {
            EXPECT_TRUE(before.expired()) << "the old behaviour is dropped, not kept";
        } else {
            EXPECT_EQ(before.lock(), now);
        }
    }
}

// A press in Ready starts play unless it lands on the UI. The press that starts play is not a
// start tap: the playing behaviour first runs on the next frame.
struct ReadyCase {
    const char* name;
    bool uiSystem;
    /// The button sits at the screen's centre in a group that blocks the pointer or not.
    bool groupBlocksPointer;
    glm::vec2 press;
    bool startsPlay;
    int buttonClicks;
};

void PrintTo(const ReadyCase& c, std::ostream* out) { *out << c.name; }

class ReadyPressTest : public InputTestScene, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(ReadyPressTest, PressOutsideTheUiStartsPlayOnThatFrame)
{
    const ReadyCase& c = GetParam();
    std::optional<engine::UiSystem> ui;
    if (c.uiSystem) {
        ui.emplace(context.engine);
    }
    int clicks = 0;
    buildUi = [&](engine::Scene& scene) {
        engine::GameObject& canvas = engine::UiFactory::Canvas(scene, "Canvas");
        engine::GameObject& panel =
            engine::UiFactory::Panel(canvas, "Panel", {0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 300.0f}, glm::vec4(0.2f));
        panel.AddComponent<engine::UiGroup>().SetBlocksPointer(c.groupBlocksPointer);
        engine::GameObject& button =
            engine::UiFactory::Panel(panel, "Start", {0.5f, 0.5f}, {0.0f, 0.0f}, {400.0f, 160.0f}, glm::vec4(1.0f));
        button.AddComponent<engine::Button>().OnClick().Add([&] { ++clicks; });
    };
    LoadGame();
    phase->SetPhase(PelorinGamePhase::Ready);
    Play({Down(2, c.press.x, c.press.y), Up(4, c.press.x, c.press.y)});

    RunTo(1);
    EXPECT_EQ(CurrentPhase(), PelorinGamePhase::Ready);
    RunTo(2);
    EXPECT_EQ(CurrentPhase(), c.startsPlay ? PelorinGamePhase::Playing : PelorinGamePhase::Ready);
    RunTo(5);
    if (c.startsPlay) {
        const std::string at = std::to_string(static_cast<int>(c.press.x)) + "," + std::to_string(static_cast<int>(c.press.y));
        EXPECT_EQ(taps, (std::vector<std::string>{"move@3 " + at, "finish@4 " + at}));
    } else {
        EXPECT_EQ(CurrentPhase(), PelorinGamePhase::Ready);
        EXPECT_TRUE(taps.empty());
    }
    EXPECT_EQ(clicks, c.buttonClicks) << "the UI handles the press by itself";
}

INSTANTIATE_TEST_SUITE_P(Table, ReadyPressTest,
                         ::testing::Values(ReadyCase{"OnTheButton", true, true, {540.0f, 960.0f}, false, 1},
                                           ReadyCase{"OnTheButtonsEdge", true, true, {739.0f, 1039.0f}, false, 1},
                                           ReadyCase{"OnThePanelAroundTheButton", true, true, {800.0f, 960.0f}, false, 0},
                                           ReadyCase{"OnOpenSpace", true, true, {100.0f, 200.0f}, true, 0},
                                           ReadyCase{"OnAGroupThatLetsThePointerThrough", true, false, {540.0f, 960.0f}, true, 0},
                                           ReadyCase{"WithoutAUiSystem", false, true, {540.0f, 960.0f}, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Held frames and releases are not presses: only the frame the pointer goes down counts.
TEST_F(DispatcherTest, ReadyIgnoresAPointerAlreadyHeldAndItsRelease)
{
    LoadGame();
    Play({Down(1, 100, 100), Up(5, 100, 100)});
    RunTo(2);
    phase->SetPhase(PelorinGamePhase::Ready);
    RunTo(7);
    EXPECT_EQ(CurrentPhase(), PelorinGamePhase::Ready);
}

// A ready behaviour still held by someone after the phase moved on must not start play from
// that other phase; made through the container it has its phase reader injected.
TEST_F(DispatcherTest, ReadyBehaviourStartsPlayOnlyWhileThePhaseIsReady)
{
    LoadGame();
    Play({Down(1, 100, 100)});
    phase->SetPhase(PelorinGamePhase::Draw);
    RunTo(1);
    const auto behaviour = container->Instantiate<ReadyInputBehaviour>();
    ASSERT_TRUE(behaviour);
    // Outside the frame the engine still reports frame 1's press.
    behaviour->Update();
    EXPECT_EQ(CurrentPhase(), PelorinGamePhase::Draw);
    phase->SetPhase(PelorinGamePhase::Ready);
    behaviour->Update();
    EXPECT_EQ(CurrentPhase(), PelorinGamePhase::Playing);
}

TEST_F(DispatcherTest, DisposingTheScenesBagEndsBothSubscriptions)
{
    LoadGame();
    phase->SetPhase(PelorinGamePhase::Playing);
    Play({Down(1, 10, 20), Up(3, 10, 20), Down(5, 30, 40)});
    RunTo(1);
    EXPECT_EQ(taps, (std::vector<std::string>{"start@1 10,20", "move@1 10,20"}));

    const std::size_t live = engine::rx::LiveSubscriptionCount();
    bag->Dispose();
    EXPECT_EQ(engine::rx::LiveSubscriptionCount(), live - 2);
    RunTo(6);
    EXPECT_EQ(taps.size(), 2u) << "the installed behaviour no longer runs";
    phase->SetPhase(PelorinGamePhase::Ready);
    EXPECT_EQ(KindOf(Dispatcher()->InputBehaviour()), Kind::Playing) << "phase changes no longer reach the dispatcher";
}

// Unloading the scene destroys its SceneDisposer, which disposes the bag: nothing of the old
// dispatcher runs any more, and a late write to the old holder is harmless.
TEST_F(DispatcherTest, UnloadingTheSceneEndsTheDispatcher)
{
    const std::size_t before = engine::rx::LiveSubscriptionCount();
    LoadGame();
    const auto dispatcher = Dispatcher();
    phase->SetPhase(PelorinGamePhase::Playing);
    Play({Down(1, 10, 20), Held(2, 10, 20), Held(3, 11, 21), Up(4, 11, 21)});
    RunTo(1);
    context.Scenes().LoadSceneAsync("Other");
    RunTo(2);
    EXPECT_TRUE(bag->IsDisposed());
    EXPECT_TRUE(container->IsDisposed());
    recording.Dispose();
    EXPECT_EQ(engine::rx::LiveSubscriptionCount(), before);
    EXPECT_EQ(taps, (std::vector<std::string>{"start@1 10,20", "move@1 10,20", "move@2 10,20"}));

    phase->SetPhase(PelorinGamePhase::Ready);
    phase->SetPhase(PelorinGamePhase::Playing);
    RunTo(5);
    EXPECT_EQ(taps.size(), 3u);
    EXPECT_EQ(KindOf(dispatcher->InputBehaviour()), Kind::Playing);
}

} // namespace
