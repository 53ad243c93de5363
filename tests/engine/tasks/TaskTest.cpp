/*
 * Checks the basic contract of a task: its states and result, nested awaits, completion callbacks,
 * the phase in which continuations run, and what happens to failures that nobody handles. The
 * coroutines start running when called and either finish inside that call or suspend until a later
 * Step. Many of them write to a shared list of strings, and comparing the whole list proves both
 * the order and the frame of each step. A context is created before the tasks in each test, except
 * in the last, which needs there to be no scheduler.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/tasks/Tasks.h"
#include "tests/engine/tasks/TaskTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::Task;
using engine::TaskStatus;
using tasktest::Frame;
using tasktest::ValueAfter;

Task<int> Immediate(int value) { co_return value; }

Task<> Nothing() { co_return; }

Task<> YieldOnce(int& resumedAt)
{
    co_await engine::Yield();
    resumedAt = static_cast<int>(Frame());
}

// A task that never waits is finished when the call returns. Result() on a pending one throws
// logic_error instead of blocking, since the frames that would finish it are stepped by this same
// thread.
TEST(TaskTest, WithAndWithoutResult)
{
    test::SceneTestContext ctx;
    Task<int> value = Immediate(42);
    Task<> none = Nothing();
    ASSERT_TRUE(value.IsSucceeded());
    EXPECT_EQ(value.Result(), 42);
    ASSERT_TRUE(none.IsSucceeded());
    EXPECT_NO_THROW(none.Result());

    int resumedAt = -1;
    Task<> waiting = YieldOnce(resumedAt);
    EXPECT_FALSE(waiting.IsDone());
    EXPECT_EQ(waiting.Status(), TaskStatus::Pending);
    EXPECT_THROW(waiting.Result(), std::logic_error);
    ctx.Step(1);
    EXPECT_TRUE(waiting.IsSucceeded());
    EXPECT_EQ(resumedAt, 0);
    EXPECT_EQ(ctx.engine.Tasks().PendingCount(), 0u);
}

// --- nested awaits ----------------------------------------------------------------------------

Task<int> Doubled(int childFrames, std::string childFailure, std::vector<std::string>& calls)
{
    calls.push_back("parent start");
    // If the child fails, the await throws here, so the second entry is never written and the
    // exception passes on to Outer.
    const int child = co_await ValueAfter(childFrames, 21, childFailure);
    calls.push_back("parent resumed at " + std::to_string(Frame()));
    co_return child * 2;
}

Task<int> Outer(int childFrames, std::string childFailure, std::vector<std::string>& calls)
{
    const int inner = co_await Doubled(childFrames, childFailure, calls);
    co_return inner + 1;
}

// The child's 21 is doubled to 42 and Outer adds 1, giving 43. A failure crosses both levels with
// its message and type kept. In the rows with no waiting, all of this happens inside the call to
// Outer.
TEST(TaskTest, NestedAwaitsPropagateResultOrException)
{
    struct Case {
        const char* name;
        int childFrames;
        const char* childFailure;
        bool doneAtOnce;
        TaskStatus status;
        int result;
    };
    const Case cases[] = {
        {"child done synchronously", 0, "", true, TaskStatus::Succeeded, 43},
        {"child waits three frames", 3, "", false, TaskStatus::Succeeded, 43},
        {"child throws synchronously", 0, "child failed", true, TaskStatus::Faulted, 0},
        {"child throws after a wait", 3, "child failed", false, TaskStatus::Faulted, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SceneTestContext ctx;
        std::vector<std::string> calls;
        Task<int> outer = Outer(c.childFrames, c.childFailure, calls);
        EXPECT_EQ(outer.IsDone(), c.doneAtOnce);
        if (!c.doneAtOnce) {
            // Outer, Doubled and the ValueAfter child are all unfinished.
            EXPECT_EQ(ctx.engine.Tasks().PendingCount(), 3u);
            ctx.Step(c.childFrames - 1);
            EXPECT_FALSE(outer.IsDone());
            // The child's end and both awaiters' continuations run in one task phase.
            ctx.Step(1);
        }
        ASSERT_EQ(outer.Status(), c.status);
        if (c.status == TaskStatus::Succeeded) {
            EXPECT_EQ(outer.Result(), c.result);
            // Frame() is -1 before the first frame, which is what a parent that never waited sees.
            // A child of three frames ends in frame 2.
            const std::string resumed = "parent resumed at " + std::to_string(c.doneAtOnce ? -1 : c.childFrames - 1);
            EXPECT_EQ(calls, (std::vector<std::string>{"parent start", resumed}));
        } else {
            EXPECT_EQ(outer.ErrorMessage(), c.childFailure);
            EXPECT_THROW(outer.Result(), std::runtime_error);
            EXPECT_EQ(calls, std::vector<std::string>{"parent start"});
        }
        EXPECT_EQ(ctx.engine.Tasks().PendingCount(), 0u);
    }
}

Task<std::unique_ptr<int>> MakeBox(int value)
{
    co_await engine::Yield();
    co_return std::make_unique<int>(value);
}

Task<int> Unbox()
{
    std::unique_ptr<int> box = co_await MakeBox(5);
    co_return *box;
}

// unique_ptr cannot be copied, so this also holds the await to moving the result out: a copy there
// would not compile. One frame is enough for both tasks, because the parent goes on in the same
// task phase as its child.
TEST(TaskTest, MoveOnlyResultIsMovedToTheAwaiter)
{
    test::SceneTestContext ctx;
    Task<int> unbox = Unbox();
    ctx.Step(1);
    ASSERT_TRUE(unbox.IsSucceeded());
    EXPECT_EQ(unbox.Result(), 5);
}

// A default-constructed handle has no coroutine behind it. Reading its result or adding a callback
// throws, while Forget() does nothing.
TEST(TaskTest, EmptyTaskIsRefusedClearly)
{
    test::SceneTestContext ctx;
    Task<int> empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.IsDone());
    EXPECT_THROW(empty.Result(), std::logic_error);
    EXPECT_THROW(empty.OnCompleted([] {}), std::logic_error);
    EXPECT_NO_THROW(empty.Forget());

    // The lambda has no captures, so its coroutine needs nothing from the closure; the handle is a
    // parameter and lives in the coroutine's frame. The error lands in the awaiting task and is
    // not thrown at the caller.
    auto awaitEmpty = [](Task<int> task) -> Task<int> { co_return co_await task; };
    Task<int> awaiting = awaitEmpty(empty);
    ASSERT_TRUE(awaiting.IsFaulted());
    EXPECT_NE(awaiting.ErrorMessage().find("empty Task"), std::string::npos);
}

// --- completion callbacks ---------------------------------------------------------------------

TEST(TaskTest, CompletionCallbacksRunOnceWhenDoneAndAtOnceAfter)
{
    // The callbacks run in the order they were added, in frame 1, where the two-frame wait ends.
    // The one that throws is logged and does not keep the third from running, and the result can
    // already be read inside a callback. The third frame shows that nothing runs twice.
    test::SceneTestContext ctx;
    test::LogCapture log;
    std::vector<std::string> calls;
    Task<int> task = ValueAfter(2, 7);
    task.OnCompleted([&] { calls.push_back("first at " + std::to_string(Frame())); });
    task.OnCompleted([] { throw std::runtime_error("callback broke"); });
    task.OnCompleted([&] { calls.push_back("third, result " + std::to_string(task.Result())); });
    ctx.Step(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"first at 1", "third, result 7"}));
    EXPECT_TRUE(log.Contains("callback broke"));

    task.OnCompleted([&] { calls.push_back("late"); });
    EXPECT_EQ(calls.back(), "late");
    EXPECT_EQ(calls.size(), 3u);
}

// --- continuations resume in the task phase ---------------------------------------------------

Task<> AwaitOperation(engine::AsyncOperationPtr operation, std::vector<std::string>& calls)
{
    co_await operation;
    calls.push_back("resumed at " + std::to_string(Frame()));
}

Task<> AwaitChild(Task<> child, std::vector<std::string>& calls)
{
    co_await child;
    calls.push_back("parent resumed at " + std::to_string(Frame()));
}

// Brackets Complete() with two entries, so anything resumed inside that call would show up between
// them. The late update entry marks the end of the stretch in which the task has to resume.
class CompletesInUpdate : public engine::Component {
public:
    CompletesInUpdate(engine::AsyncOperationPtr operation, std::vector<std::string>& calls)
        : _operation(std::move(operation)), _calls(calls)
    {
    }
    void OnUpdate() override
    {
        if (Frame() == 2) {
            _calls.push_back("update completes the operation");
            _operation->Complete();
            _calls.push_back("completion returned");
        }
    }
    void OnLateUpdate() override
    {
        if (Frame() == 2) {
            _calls.push_back("late update");
        }
    }

private:
    engine::AsyncOperationPtr _operation;
    std::vector<std::string>& _calls;
};

TEST(TaskTest, ContinuationsNeverRunInsideTheCallThatEndedTheWait)
{
    {
        // Completed between frames: the whole chain waits for the next task phase.
        test::SceneTestContext ctx;
        std::vector<std::string> calls;
        auto operation = std::make_shared<engine::AsyncOperation>();
        Task<> parent = AwaitChild(AwaitOperation(operation, calls), calls);
        ctx.Step(1);
        operation->Complete();
        EXPECT_TRUE(calls.empty());
        // Only the task that awaited the operation is queued. Its parent follows once that child
        // has ended, within the same task phase, so both report frame 1.
        EXPECT_EQ(ctx.engine.Tasks().QueuedCount(), 1u);
        ctx.Step(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"resumed at 1", "parent resumed at 1"}));
        EXPECT_TRUE(parent.IsSucceeded());
    }
    {
        // Completed in an update hook: resumed in that frame's task phase, before late update.
        test::SceneTestContext ctx;
        std::vector<std::string> calls;
        auto operation = std::make_shared<engine::AsyncOperation>();
        ctx.CreateScene().CreateObject("Completer").AddComponent<CompletesInUpdate>(operation, calls);
        Task<> task = AwaitOperation(operation, calls);
        ctx.Step(3);
        EXPECT_EQ(calls, (std::vector<std::string>{"update completes the operation", "completion returned",
                                                   "resumed at 2", "late update"}));
        EXPECT_TRUE(task.IsSucceeded());
    }
}

// --- fire-and-forget and unobserved failures --------------------------------------------------

Task<> FailAfter(int frames, std::string message)
{
    // With 0 frames this does not suspend, and the task has already failed when the caller gets
    // the handle.
    co_await engine::DelayFrames(frames);
    throw std::runtime_error(message);
}

Task<> CancelledAfter(engine::CancellationToken token)
{
    co_await engine::Delay(100.0, token);
}

// Awaiting the child hands its exception to this task, so the failure counts as observed and
// nothing is logged.
Task<> Catches(Task<> child)
{
    try {
        co_await child;
    } catch (const std::exception&) {
    }
}

// Each row compares the number of log lines, so a failure that is reported twice fails as well as
// one that is lost. A forgotten failure and a dropped handle each give one error, a cancellation
// one info line. Calling Forget() twice on the same task must still log once.
TEST(TaskTest, FailuresAreLoggedNeverSwallowed)
{
    using engine::LogLevel;
    struct Case {
        const char* name;
        std::function<void(engine::CancellationSource&)> run;
        std::size_t errors;
        std::size_t infos;
        const char* text;
    };
    const Case cases[] = {
        {"forgotten, fails after a wait", [](auto&) { FailAfter(2, "boom later").Forget(); }, 1, 0, "boom later"},
        {"forgotten, fails at once", [](auto&) { engine::Forget(FailAfter(0, "boom now")); }, 1, 0, "boom now"},
        {"forgotten, cancelled",
         [](auto& source) {
             // The wait is for 100 s, so within the five frames stepped below only the cancel can
             // end it.
             CancelledAfter(source.Token()).Forget();
             source.Cancel();
         },
         0, 1, "cancelled"},
        {"handle dropped, fails unobserved", [](auto&) { (void)FailAfter(2, "nobody looked"); }, 1, 0,
         "nothing observed the failure: nobody looked"},
        {"awaited and caught", [](auto&) { Catches(FailAfter(2, "handled")).Forget(); }, 0, 0, ""},
        {"forgotten twice", [](auto&) {
             Task<> task = FailAfter(0, "once");
             task.Forget();
             task.Forget();
         },
         1, 0, "once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SceneTestContext ctx;
        test::LogCapture log;
        // Lives until the end of the round, past the steps, so dropping the source plays no part
        // in how the task ends.
        engine::CancellationSource source;
        c.run(source);
        ctx.Step(5);
        EXPECT_EQ(log.Count(LogLevel::Error), c.errors);
        EXPECT_EQ(log.Count(LogLevel::Info), c.infos);
        if (*c.text) {
            EXPECT_TRUE(log.Contains(c.text));
        }
    }
}

// No context is created here, and the assertion on Current() makes sure that no earlier test left
// a scheduler behind. With nothing to wake it, a waiting task would hang for good, so the wait has
// to fail the task at once with a message.
TEST(TaskTest, WaitingWithoutASchedulerFailsTheTask)
{
    ASSERT_EQ(engine::TaskScheduler::Current(), nullptr);
    Task<int> task = ValueAfter(1, 3);
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_NE(task.ErrorMessage().find("no live TaskScheduler"), std::string::npos);
}

} // namespace
