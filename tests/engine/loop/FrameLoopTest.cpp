/*
 * Runs the engine with frames of known length and checks what its clock, timers, physics steps and
 * component callbacks make of them. Step runs a number of frames, StepSeconds a span of time and
 * RunFrame a single frame of a given length. The expected numbers rest on 60 frames a second and a
 * fixed physics step of 0.02 s.
 */
#include <gtest/gtest.h>

#include "engine/loop/Engine.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TestSupport.h"

namespace {

// Counts the calls the engine makes, so that a test can tell how many fixed steps a span of time
// produced. The engine is handed a plain pointer to it.
class PhysicsCounter : public engine::IPhysicsSystem {
public:
    int steps = 0;
    int dispatches = 0;
    void Step(double seconds) override
    {
        // The step length is the same at every time scale: scaling changes how many steps run, not
        // how long each one is.
        EXPECT_DOUBLE_EQ(seconds, 0.02);
        ++steps;
    }
    void DispatchContacts() override { ++dispatches; }
};

// Frames count from 0, so the 60th is number 59. The second batch at half scale adds 0.5 s to time
// but a full second to unscaledTime, and its deltaTime is 1/60 × 0.5 = 1/120.
TEST(ClockTest, ScaledAndUnscaledTime)
{
    test::SceneTestContext context;
    context.Step(60);
    EXPECT_EQ(context.GetClock().frameCount, 59);
    EXPECT_NEAR(context.GetClock().time, 1.0, 1e-9);
    context.engine.SetTimeScale(0.5);
    context.Step(60);
    EXPECT_NEAR(context.GetClock().time, 1.5, 1e-9);
    EXPECT_NEAR(context.GetClock().unscaledTime, 2.0, 1e-9);
    EXPECT_NEAR(context.GetClock().deltaTime, 1.0 / 120.0, 1e-12);
}

// A frame of 5 s counts as 1/3 s, for the scaled time too, and a negative one counts as 0, so time
// never runs backwards here.
TEST(ClockTest, LongFramesAreClamped)
{
    test::SceneTestContext context;
    context.engine.RunFrame(5.0);
    EXPECT_NEAR(context.GetClock().unscaledDeltaTime, 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(context.GetClock().time, 1.0 / 3.0, 1e-12);
    context.engine.RunFrame(-1.0);
    EXPECT_EQ(context.GetClock().unscaledDeltaTime, 0.0);
}

// One second makes 1 / 0.02 = 50 steps, scale 0 adds none, and scale 2 adds 100 more, which gives
// 150. Contacts are dispatched as often as steps are run.
TEST(ClockTest, FixedStepsFollowScaledTime)
{
    test::SceneTestContext context;
    PhysicsCounter physics;
    context.engine.SetPhysics(&physics);
    context.StepSeconds(1.0);
    EXPECT_EQ(physics.steps, 50);
    EXPECT_EQ(physics.dispatches, 50);
    context.engine.SetTimeScale(0.0);
    context.StepSeconds(1.0);
    EXPECT_EQ(physics.steps, 50);
    context.engine.SetTimeScale(2.0);
    context.StepSeconds(1.0);
    EXPECT_EQ(physics.steps, 150);
    // The counter is declared after the context and so is destroyed first. Without this line the
    // engine would still point at it during its own teardown.
    context.engine.SetPhysics(nullptr);
}

// The first Step runs frame 0. A timer of zero seconds set after it waits for frame 1 and does not
// fire inside After itself.
TEST(TimerQueueTest, ZeroSecondTimerFiresOnTheNextFrame)
{
    test::SceneTestContext context;
    std::vector<std::int64_t> fired;
    context.Step(1);
    context.engine.Timers().After(0.0, [&] { fired.push_back(context.GetClock().frameCount); });
    context.Step(1);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{1}));
}

TEST(TimerQueueTest, ScaledTimersStandStillAtTimeScaleZero)
{
    test::SceneTestContext context;
    int scaled = 0;
    int unscaled = 0;
    context.engine.SetTimeScale(0.0);
    context.engine.Timers().After(0.5, [&] { ++scaled; });
    // The last argument makes this timer count unscaled time, so it fires even at scale 0.
    context.engine.Timers().After(0.5, [&] { ++unscaled; }, true);
    context.StepSeconds(2.0);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(unscaled, 1);
    context.engine.SetTimeScale(1.0);
    // The scaled timer lost none of its 0.5 s during the pause, so 0.6 s at normal scale is enough
    // to fire it.
    context.StepSeconds(0.6);
    EXPECT_EQ(scaled, 1);
}

TEST(TimerQueueTest, ThreeSecondsIs180Frames)
{
    test::SceneTestContext context;
    std::int64_t firedAt = -1;
    context.Step(1);
    const std::int64_t setAt = context.GetClock().frameCount;
    context.engine.Timers().After(3.0, [&] { firedAt = context.GetClock().frameCount; });
    context.StepSeconds(4.0);
    // 3 s × 60 frames is 180. The comparison is exact, so rounding in the sum of many 1/60 s
    // frames must not delay the timer to frame 181.
    EXPECT_EQ(firedAt - setAt, 180);
}

// Both timers fall due in the same pass, and the first one cancels the second before its turn. The
// callback captures secondId by reference, so it sees the id that is assigned only on the
// following line.
TEST(TimerQueueTest, CancelFromAnotherCallbackOfTheSamePass)
{
    test::SceneTestContext context;
    int second = 0;
    engine::TimerQueue::TimerId secondId = 0;
    context.engine.Timers().After(0.1, [&] { context.engine.Timers().Cancel(secondId); });
    secondId = context.engine.Timers().After(0.1, [&] { ++second; });
    context.StepSeconds(1.0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(context.engine.Timers().Count(), 0u);
}

/// Records which phase each piece of work ran in.
class PhaseProbe : public engine::Component {
public:
    explicit PhaseProbe(test::CallRecorder& calls) : _calls(calls) {}
    void OnFirstFrame() override { _calls.Add("first-frame"); }
    void OnPhysicsStep() override { _calls.Add("physics-step"); }
    void OnUpdate() override { _calls.Add("update"); }
    void OnLateUpdate() override { _calls.Add("late-update"); }

private:
    test::CallRecorder& _calls;
};

// The first-frame hook runs ahead of the physics step, and every-frame callbacks and due timers
// come between OnUpdate and OnLateUpdate. A zero-second timer set before the first frame fires
// within it.
TEST(FrameOrderTest, OneFrameInOrder)
{
    test::SceneTestContext context;
    test::CallRecorder calls;
    context.CreateScene().CreateObject("probe").AddComponent<PhaseProbe>(calls);
    context.engine.EveryFrame().Add([&](std::int64_t) { calls.Add("every-frame"); });
    context.engine.Timers().After(0.0, [&] { calls.Add("timer"); });
    // A frame of exactly one fixed step runs one physics step.
    context.engine.RunFrame(0.02);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"first-frame", "physics-step", "update", "every-frame",
                                                       "timer", "late-update"}));
}

} // namespace
