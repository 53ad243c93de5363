/*
 * Checks when a task goes on after a delay, a frame wait, a condition, a WhenAll or a scene load,
 * and how bad input to these ends. Small coroutines wait once or a few times and report the frame
 * they woke in, while the tests drive a SceneTestContext frame by frame. A coroutine runs from its
 * call to its first real wait, so the context has to exist before the call. For a task started
 * before the first Step, Step(n) covers frames 0 to n-1, and a wait of n frames ends in frame n-1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "engine/tasks/Tasks.h"
#include "tests/engine/tasks/TaskTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::DelayTime;
using engine::Task;
using tasktest::Frame;
using tasktest::ValueAfter;

// Returns the frame it woke in, so that a test can compare the moment of resumption with a number.
Task<std::int64_t> FrameAfterDelay(double seconds, DelayTime time)
{
    co_await engine::Delay(seconds, time);
    co_return Frame();
}

// Each row gets its own context, so its frames start at 0 again. With 60 frames to a second, 1 s
// ends with the 60th frame, number 59. At time scale 2 a frame counts for 1/30 s, so 0.5 s takes
// 15 frames and ends in frame 14.
TEST(AwaitablesTest, DelayCountsScaledOrUnscaledTimeToTheFrame)
{
    constexpr std::int64_t kNever = -1;
    struct Case {
        const char* name;
        double seconds;
        double timeScale;
        DelayTime time;
        std::int64_t resumeFrame;
    };
    const Case cases[] = {
        {"1 s scaled is 60 frames", 1.0, 1.0, DelayTime::Scaled, 59},
        {"0 s waits for the next frame", 0.0, 1.0, DelayTime::Scaled, 0},
        {"0.5 s scaled at time scale 2", 0.5, 2.0, DelayTime::Scaled, 14},
        {"scaled stands still at time scale 0", 1.0, 0.0, DelayTime::Scaled, kNever},
        {"unscaled goes on at time scale 0", 1.0, 0.0, DelayTime::Unscaled, 59},
        {"unscaled ignores time scale 0.5", 1.0, 0.5, DelayTime::Unscaled, 59},
        {"infinite waits forever", std::numeric_limits<double>::infinity(), 1.0, DelayTime::Scaled, kNever},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SceneTestContext ctx;
        ctx.engine.SetTimeScale(c.timeScale);
        Task<std::int64_t> task = FrameAfterDelay(c.seconds, c.time);
        if (c.resumeFrame == kNever) {
            ctx.Step(600);
            EXPECT_FALSE(task.IsDone());
            continue;
        }
        // Runs frames 0 to resumeFrame - 1, none for the 0 s row. The single step below is the
        // resume frame itself, so a wake that is one frame early or late fails the test.
        ctx.Step(c.resumeFrame);
        EXPECT_FALSE(task.IsDone());
        ctx.Step(1);
        ASSERT_TRUE(task.IsSucceeded());
        EXPECT_EQ(task.Result(), c.resumeFrame);
    }
}

// Frames at time scale 0 add nothing to the wait but keep what was counted: 30 frames give half a
// second, 100 give none, 30 more complete it. That makes 160 frames, the last being 159.
TEST(AwaitablesTest, ScaledDelayResumesCountingWhenTimeScaleReturns)
{
    test::SceneTestContext ctx;
    Task<std::int64_t> task = FrameAfterDelay(1.0, DelayTime::Scaled);
    ctx.Step(30);
    ctx.engine.SetTimeScale(0.0);
    ctx.Step(100);
    ctx.engine.SetTimeScale(1.0);
    ctx.Step(30);
    ASSERT_TRUE(task.IsSucceeded());
    EXPECT_EQ(task.Result(), 159);
}

// Started before frame 0, it reaches 0 with DelayFrames(1), 1 with Yield and 4 with
// DelayFrames(3). DelayFrames(0) goes on without waiting for a frame, so 4 is noted twice.
Task<std::vector<std::int64_t>> FramesOfWaits()
{
    std::vector<std::int64_t> frames;
    co_await engine::DelayFrames(1);
    frames.push_back(Frame());
    co_await engine::Yield();
    frames.push_back(Frame());
    co_await engine::DelayFrames(3);
    frames.push_back(Frame());
    co_await engine::DelayFrames(0);
    frames.push_back(Frame());
    co_return frames;
}

TEST(AwaitablesTest, FrameWaitsCountFramesFromWhereTheyAreAwaited)
{
    test::SceneTestContext ctx;
    Task<std::vector<std::int64_t>> task = FramesOfWaits();
    ctx.Step(4);
    EXPECT_FALSE(task.IsDone());
    ctx.Step(1);
    ASSERT_TRUE(task.IsSucceeded());
    EXPECT_EQ(task.Result(), (std::vector<std::int64_t>{0, 1, 4, 4}));
}

// Takes the condition by value, so a temporary lambda may be passed. Whatever that lambda captures
// by reference must live as long as the wait.
Task<std::int64_t> FrameWhen(std::function<bool()> condition)
{
    co_await engine::WaitUntil(std::move(condition));
    co_return Frame();
}

TEST(AwaitablesTest, WaitUntilChecksOnceAFrameInTheTaskPhase)
{
    test::SceneTestContext ctx;
    int checks = 0;
    bool open = false;
    Task<std::int64_t> task = FrameWhen([&] {
        ++checks;
        return open;
    });
    EXPECT_EQ(checks, 1); // checked when awaited
    ctx.Step(5);
    EXPECT_EQ(checks, 6);
    EXPECT_FALSE(task.IsDone());
    open = true;
    ctx.Step(1);
    EXPECT_EQ(checks, 7);
    ASSERT_TRUE(task.IsSucceeded());
    EXPECT_EQ(task.Result(), 5);
    ctx.Step(3);
    EXPECT_EQ(checks, 7);

    // Holds at the first check, so the task ends inside the call. Frames 0 to 8 have run, hence
    // the result 8.
    Task<std::int64_t> already = FrameWhen([] { return true; });
    ASSERT_TRUE(already.IsSucceeded());
    EXPECT_EQ(already.Result(), 8);
}

class WaitsFromUpdate : public engine::Component {
public:
    explicit WaitsFromUpdate(int& checks) : _checks(checks) {}
    void OnUpdate() override
    {
        if (Frame() == 2) {
            // Captures the counter rather than this, so the condition needs nothing from the
            // component. It turns true on its fourth call.
            FrameWhen([&checks = _checks] { return ++checks > 3; }).Forget();
        }
    }

private:
    int& _checks;
};

// The await in frame 2's update makes the first check, and that frame's task phase must not add
// another. Frames 3, 4 and 5 bring the count to 4, where the condition holds and the checks stop.
TEST(AwaitablesTest, WaitUntilAwaitedInAnUpdateIsNotCheckedTwiceThatFrame)
{
    test::SceneTestContext ctx;
    int checks = 0;
    ctx.CreateScene().CreateObject("Waiter").AddComponent<WaitsFromUpdate>(checks);
    ctx.Step(3);
    EXPECT_EQ(checks, 1);
    ctx.Step(1);
    EXPECT_EQ(checks, 2);
    ctx.Step(5);
    EXPECT_EQ(checks, 4);
    EXPECT_EQ(ctx.engine.Tasks().PendingCount(), 0u);
}

// The await and frame 0 make the first two checks, so the throw comes from frame 1's check, with
// no caller on the stack to catch it. It has to end up in the task, and the checking has to stop.
TEST(AwaitablesTest, WaitUntilConditionThatThrowsFailsTheTask)
{
    test::SceneTestContext ctx;
    int checks = 0;
    Task<std::int64_t> task = FrameWhen([&]() -> bool {
        if (++checks == 3) {
            throw std::runtime_error("sensor lost");
        }
        return false;
    });
    ctx.Step(2);
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_EQ(task.ErrorMessage(), "sensor lost");
    ctx.Step(2);
    EXPECT_EQ(checks, 3);
}

// --- WhenAll ----------------------------------------------------------------------------------

Task<> Seconds(double seconds) { co_await engine::Delay(seconds); }

// The waits end in frames 29 (0.5 s), 59 (1 s), 2 and 39, so the first two WhenAll tasks need
// frame 59. One task may be in several WhenAll calls. Results keep the order of the list, not of
// completion: 1 comes before 9 although the 9 was ready in frame 2. An empty list is done at once.
TEST(AwaitablesTest, WhenAllCompletesInTheFrameOfTheLast)
{
    test::SceneTestContext ctx;
    Task<> halfSecond = Seconds(0.5);
    Task<> oneSecond = Seconds(1.0);
    Task<int> threeFrames = ValueAfter(3, 9);
    Task<> variadic = engine::WhenAll(halfSecond, oneSecond, threeFrames);
    Task<> list = engine::WhenAll(std::vector<Task<>>{oneSecond, halfSecond});
    Task<std::vector<int>> results = engine::WhenAll(std::vector<Task<int>>{ValueAfter(40, 1), threeFrames});
    Task<> none = engine::WhenAll(std::vector<Task<>>{});
    EXPECT_TRUE(none.IsSucceeded());

    ctx.Step(59);
    EXPECT_TRUE(halfSecond.IsDone());
    EXPECT_TRUE(results.IsDone());
    EXPECT_FALSE(variadic.IsDone());
    EXPECT_FALSE(list.IsDone());
    ctx.Step(1);
    EXPECT_TRUE(variadic.IsSucceeded());
    EXPECT_TRUE(list.IsSucceeded());
    ASSERT_TRUE(results.IsSucceeded());
    EXPECT_EQ(results.Result(), (std::vector<int>{1, 9}));
}

// The failures come in frames 1 and 3, the last task ends in frame 9. Only one failure can be
// rethrown, so the other has to reach the log or it would be lost.
TEST(AwaitablesTest, WhenAllWaitsForEveryTaskThenRethrowsTheFirstFailure)
{
    test::SceneTestContext ctx;
    test::LogCapture log;
    Task<int> late = ValueAfter(10, 1);
    Task<int> second = ValueAfter(4, 0, "second failed");
    Task<int> first = ValueAfter(2, 0, "first failed");
    Task<> all = engine::WhenAll(late, first, second);
    ctx.Step(9);
    EXPECT_FALSE(all.IsDone()); // a failure does not end the wait early
    ctx.Step(1);
    ASSERT_TRUE(all.IsFaulted());
    EXPECT_EQ(all.ErrorMessage(), "first failed");
    EXPECT_TRUE(log.Contains("second failed"));

    // Positions in the message count from 0, so task 1 is the second argument.
    Task<> withEmpty = engine::WhenAll(late, Task<int>());
    ASSERT_TRUE(withEmpty.IsFaulted());
    EXPECT_NE(withEmpty.ErrorMessage().find("task 1 is empty"), std::string::npos);
}

// --- scene operations -------------------------------------------------------------------------

class Marker : public engine::Component {
public:
    explicit Marker(std::vector<std::string>& calls) : _calls(calls) {}
    void OnCreate() override { _calls.push_back("Marker.OnCreate at " + std::to_string(Frame())); }

private:
    std::vector<std::string>& _calls;
};

Task<> LoadAndLook(engine::SceneManager& scenes, std::string name, std::vector<std::string>& calls)
{
    // An unregistered name fails here, so nothing is added to calls in that case.
    co_await scenes.LoadSceneAsync(name);
    calls.push_back("resumed at " + std::to_string(Frame()) + ", marker " +
                    (scenes.FindFirst<Marker>() ? "found" : "missing"));
}

TEST(AwaitablesTest, AwaitingASceneLoadResumesAfterTheSceneWasBuilt)
{
    test::SceneTestContext ctx;
    std::vector<std::string> calls;
    ctx.Scenes().Register("Level", [&](engine::Scene& scene) {
        scene.CreateObject("Marker").AddComponent<Marker>(calls);
    });
    Task<> task = LoadAndLook(ctx.Scenes(), "Level", calls);
    // Frame 0 builds the scene, yet the task goes on only in frame 1. By then OnCreate has run and
    // FindFirst can see the marker.
    ctx.Step(1);
    EXPECT_EQ(calls, std::vector<std::string>{"Marker.OnCreate at 0"});
    EXPECT_FALSE(task.IsDone());
    ctx.Step(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Marker.OnCreate at 0", "resumed at 1, marker found"}));
    EXPECT_TRUE(task.IsSucceeded());

    test::LogCapture log;
    Task<> unknown = LoadAndLook(ctx.Scenes(), "Nowhere", calls);
    ASSERT_TRUE(unknown.IsFaulted());
    EXPECT_NE(unknown.ErrorMessage().find("scene not registered: Nowhere"), std::string::npos);
}

// --- bad arguments ----------------------------------------------------------------------------

Task<> DelayFor(double seconds) { co_await engine::Delay(seconds); }
Task<> FramesFor(std::int64_t frames) { co_await engine::DelayFrames(frames); }
Task<> Until(std::function<bool()> condition) { co_await engine::WaitUntil(std::move(condition)); }
Task<> Operation(engine::AsyncOperationPtr operation) { co_await operation; }

// The arguments are rejected inside the coroutine, so start() returns a failed task instead of
// throwing, and no task stays pending. NaN has a row of its own because it compares false with
// every number: a test for "less than 0" would let it pass.
TEST(AwaitablesTest, BadArgumentsFailTheTaskWithAClearMessage)
{
    struct Case {
        const char* name;
        std::function<Task<>()> start;
        const char* message;
    };
    const Case cases[] = {
        {"negative delay", [] { return DelayFor(-0.5); }, "Delay: the duration must be 0 or more"},
        {"NaN delay", [] { return DelayFor(std::nan("")); }, "Delay: the duration must be 0 or more"},
        {"negative frames", [] { return FramesFor(-2); }, "DelayFrames: the frame count must be 0 or more, got -2"},
        {"empty condition", [] { return Until({}); }, "WaitUntil: the condition is an empty function"},
        {"empty operation", [] { return Operation(nullptr); }, "empty AsyncOperationPtr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SceneTestContext ctx;
        Task<> task = c.start();
        ASSERT_TRUE(task.IsFaulted());
        EXPECT_NE(task.ErrorMessage().find(c.message), std::string::npos) << task.ErrorMessage();
        EXPECT_EQ(ctx.engine.Tasks().PendingCount(), 0u);
    }
}

} // namespace
