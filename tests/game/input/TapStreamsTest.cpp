/*
 * Scripted pointer events are replayed in a loaded game scene, and the taps that come out are
 * compared with an expected list. Each table case sets a phase, queues its events, runs eight
 * frames with optional phase writes between them, then checks the recorded strings. A separate
 * test creates a presenter in the same kind of scene and follows the live subscription count
 * through its creation and destruction.
 */
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/input/TapPresenter.h"
#include "tests/game/input/InputTestScene.h"

namespace {

using inputtest::Down;
using inputtest::Held;
using inputtest::InputTestScene;
using inputtest::Up;
using PEL::Definition::PelorinGamePhase;

struct TapCase {
    const char* name;
    PelorinGamePhase startPhase;
    // Frames without an event keep the pointer as it was: a Down at 1 and an Up at 4 still give
    // moves on frames 2 and 3.
    std::vector<engine::ReplayEvent> events;
    /// Phase writes between frames: before frame f runs.
    std::map<std::int64_t, PelorinGamePhase> phaseBefore;
    // Each entry reads kind@frame x,y; an empty list means that no tap may appear at all.
    std::vector<std::string> taps;
};

void PrintTo(const TapCase& c, std::ostream* out) { *out << c.name; }

class TapStreamTest : public InputTestScene, public ::testing::WithParamInterface<TapCase> {};

// The taps the scripted pointer produces, by frame, in the order the streams deliver them.
TEST_P(TapStreamTest, PointerBecomesTapsWhilePlaying)
{
    const TapCase& c = GetParam();
    LoadGame();
    // Set after loading, which provides the phase holder, and before the first frame, so a press
    // on frame 1 already meets this phase.
    phase->SetPhase(c.startPhase);
    Play(c.events);
    // The last scripted event is on frame 6, so running to 8 also catches stray taps after the
    // final release.
    RunTo(8, c.phaseBefore);
    EXPECT_EQ(taps, c.taps);
}

// A phase write takes effect before its frame's input: with GameOver written before frame 3, the
// last tap is move@2 and the release on frame 4 yields nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, TapStreamTest,
    ::testing::Values(
        TapCase{"PressHoldRelease",
                PelorinGamePhase::Playing,
                {Down(1, 100, 200), Held(2, 110, 210), Held(3, 120, 220), Up(4, 130, 230)},
                {},
                {"start@1 100,200", "move@1 100,200", "move@2 110,210", "move@3 120,220", "finish@4 130,230"}},
        TapCase{"HoldKeepsMovingWhereItIs",
                PelorinGamePhase::Playing,
                {Down(1, 5, 7), Up(4, 5, 7)},
                {},
                {"start@1 5,7", "move@1 5,7", "move@2 5,7", "move@3 5,7", "finish@4 5,7"}},
        TapCase{"PressWhileDownIsReleaseAndPressInOneFrame",
                PelorinGamePhase::Playing,
                {Down(1, 1, 2), Down(3, 8, 9), Up(5, 8, 9)},
                {},
                {"start@1 1,2", "move@1 1,2", "move@2 1,2", "start@3 8,9", "move@3 8,9", "finish@3 8,9", "move@4 8,9",
                 "finish@5 8,9"}},
        TapCase{"LeavingPlayingWhileHeldPublishesNoFinish",
                PelorinGamePhase::Playing,
                {Down(1, 10, 10), Up(4, 10, 10)},
                {{3, PelorinGamePhase::GameOver}},
                {"start@1 10,10", "move@1 10,10", "move@2 10,10"}},
        TapCase{"EnteringPlayingWhileHeldPublishesNoStart",
                PelorinGamePhase::Draw,
                {Down(1, 10, 10), Up(5, 10, 10)},
                {{3, PelorinGamePhase::Playing}},
                {"move@3 10,10", "move@4 10,10", "finish@5 10,10"}},
        TapCase{"NoTapsOutsidePlaying",
                PelorinGamePhase::Draw,
                {Down(1, 10, 10), Up(3, 10, 10), Down(5, 20, 20), Up(6, 20, 20)},
                {{4, PelorinGamePhase::GameClear}, {5, PelorinGamePhase::Settings}},
                {}},
        TapCase{"EachPlayingSpellHasItsOwnBehaviour",
                PelorinGamePhase::Playing,
                {Down(1, 3, 4), Up(2, 3, 4), Down(5, 6, 7), Up(6, 6, 7)},
                {{3, PelorinGamePhase::GameOver}, {4, PelorinGamePhase::Playing}},
                {"start@1 3,4", "move@1 3,4", "finish@2 3,4", "start@5 6,7", "move@5 6,7", "finish@6 6,7"}}),
    [](const auto& info) { return std::string(info.param.name); });

using TapPresenterTest = InputTestScene;

// The presenter listens to the three streams for as long as it lives.
TEST_F(TapPresenterTest, SubscribesToTheThreeStreamsUntilDestroyed)
{
    LoadGame();
    engine::Scene* scene = context.Scenes().GetScene("Game");
    ASSERT_NE(scene, nullptr);
    // Taken after loading, so the scene's own subscriptions are in the baseline and only the
    // presenter's make the difference.
    const std::size_t before = engine::rx::LiveSubscriptionCount();
    auto& presenter = container->AddComponent<PEL::Presenter::TapPresenter>(scene->CreateObject("TapPresenter"));
    EXPECT_EQ(engine::rx::LiveSubscriptionCount(), before + 3);

    phase->SetPhase(PelorinGamePhase::Playing);
    Play({Down(1, 1, 1), Up(2, 1, 1)});
    RunTo(2);
    // The three are start and move on frame 1 and finish on frame 2.
    EXPECT_EQ(taps.size(), 3u) << "taps reach every listener, the presenter's handlers do nothing";

    engine::Destroy(presenter.gameObject());
    // One more frame runs before the count is read, so the check doesn't depend on destruction
    // taking effect within the call.
    RunTo(3);
    EXPECT_EQ(engine::rx::LiveSubscriptionCount(), before);
}

} // namespace
