/*
 * Checks that coroutine frames are released when the scheduler goes away or the tasks end, and
 * that handles kept longer still give an answer. The Probed coroutines each hold a FrameProbe as a
 * local, so FrameProbe::live counts the bodies that were entered and not yet left or destroyed.
 * The tests compare it with the scheduler's PendingCount, which also counts tasks without a probe.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/loop/Clock.h"
#include "engine/loop/TimerQueue.h"
#include "engine/scene/SceneManager.h"
#include "engine/tasks/Tasks.h"
#include "tests/engine/tasks/TaskTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::CancellationToken;
using engine::Task;
using tasktest::FrameProbe;

Task<int> ProbedDelay(double seconds, CancellationToken token = {})
{
    FrameProbe probe;
    co_await engine::Delay(seconds, token);
    co_return 1;
}

// Holds its child by value, so a waiting parent keeps a handle to the child even if the caller
// drops its own.
Task<int> ProbedParent(Task<int> child)
{
    FrameProbe probe;
    const int value = co_await child;
    co_return value + 1;
}

Task<> ProbedUntil()
{
    FrameProbe probe;
    co_await engine::WaitUntil([] { return false; });
}

Task<> ProbedLoad(engine::SceneManager& scenes)
{
    FrameProbe probe;
    co_await scenes.LoadSceneAsync("Level");
}

Task<> ProbedYields()
{
    FrameProbe probe;
    for (;;) {
        co_await engine::Yield();
    }
}

class Owner : public engine::Component {};

// The handles and the log are declared outside the inner block, so they outlive the engine. Tasks
// cut off by the shutdown must read as cancelled, without an error in the log.
TEST(TaskLifetimeTest, EngineDestroyedWhileTasksWaitDestroysEveryFrameOnce)
{
    test::LogCapture log;
    std::vector<Task<>> waiting;
    std::vector<Task<int>> valued;
    {
        test::SceneTestContext ctx;
        ctx.Scenes().Register("Level", [](engine::Scene& scene) { scene.CreateObject("Thing"); });
        Owner& owner = ctx.CreateScene().CreateObject("Owner").AddComponent<Owner>();

        // A chain of awaiters over one child (two parents of the same child, one nested deeper),
        // WhenAll, a condition, a scene load that never happens, a forgotten loop, and a wait
        // tied to a component that the shutdown destroys.
        Task<int> child = ProbedDelay(10.0);
        valued = {child, ProbedParent(child), ProbedParent(ProbedParent(child)), ProbedDelay(10.0, engine::TokenOnDestroy(owner))};
        waiting = {ProbedUntil(), engine::WhenAll(valued[1], ProbedDelay(20.0))};
        ProbedYields().Forget();
        ctx.Step(3);
        waiting.push_back(ProbedLoad(ctx.Scenes())); // requested, never loaded: the shutdown drops it
        // Five probes come from valued (the nested parent has two), two from waiting before the
        // load, one from the loop and one from the load.
        EXPECT_EQ(FrameProbe::live, 9);
        EXPECT_EQ(ctx.engine.Tasks().PendingCount(), 10u); // the WhenAll has no probe
    }
    EXPECT_EQ(FrameProbe::live, 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    for (const auto& task : valued) {
        EXPECT_TRUE(task.IsCancelled());
    }
    for (const auto& task : waiting) {
        EXPECT_TRUE(task.IsCancelled());
        EXPECT_THROW(task.Result(), engine::OperationCancelledError);
    }
    bool ran = false;
    // The task has already ended, so the callback runs during this call, even with the engine
    // gone.
    waiting[0].OnCompleted([&] { ran = true; });
    EXPECT_TRUE(ran);
}

Task<int> ProbedOperation(engine::AsyncOperationPtr operation)
{
    FrameProbe probe;
    co_await operation;
    co_return 3;
}

// Builds the scheduler by hand in an optional, so that it can be destroyed while the clock, the
// timers and the operation live on. Completing the operation and running the 1 s timer at time 10
// then reach registrations whose tasks are gone; a wake would resume a destroyed frame.
TEST(TaskLifetimeTest, WaitsThatOutliveTheirSchedulerWakeNothing)
{
    engine::Clock clock;
    engine::TimerQueue timers(clock);
    auto operation = std::make_shared<engine::AsyncOperation>();
    std::optional<engine::TaskScheduler> scheduler(std::in_place, clock, timers);
    Task<int> delayed = ProbedDelay(1.0);
    Task<int> loading = ProbedOperation(operation);
    EXPECT_EQ(scheduler->PendingCount(), 2u);
    scheduler.reset();
    EXPECT_EQ(FrameProbe::live, 0);
    EXPECT_TRUE(delayed.IsCancelled());
    EXPECT_TRUE(loading.IsCancelled());

    // The operation and the timer queue still hold what the waits registered.
    operation->Complete();
    clock.frameCount = 100;
    clock.time = 10.0;
    timers.RunDue();
    EXPECT_TRUE(loading.IsCancelled());
}

// Each round starts a child and its parent, 100 tasks in all. Pair i ends in frame i - 1, so 25
// frames finish 25 pairs and leave 50 tasks. The handles in started are still held at the end, so
// the count follows unfinished tasks, not handles.
TEST(TaskLifetimeTest, PendingCountFollowsLiveTasks)
{
    test::SceneTestContext ctx;
    auto& tasks = ctx.engine.Tasks();
    std::vector<Task<int>> started;
    for (int i = 1; i <= 50; ++i) {
        started.push_back(ProbedParent(tasktest::ValueAfter(i, i)));
    }
    EXPECT_EQ(tasks.PendingCount(), 100u);
    ctx.Step(25);
    EXPECT_EQ(tasks.PendingCount(), 50u);
    ctx.Step(25);
    EXPECT_EQ(tasks.PendingCount(), 0u);
    EXPECT_EQ(FrameProbe::live, 0);
    EXPECT_EQ(started.back().Result(), 51);
}

} // namespace
