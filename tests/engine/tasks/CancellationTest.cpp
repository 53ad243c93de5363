/*
 * Checks how cancellation ends waits, travels through awaiting tasks and reaches registered
 * callbacks. The first tests run one table of waits, none of which would end by itself in the
 * frames stepped, so the token is what ends them. Cancelling a source only queues a suspended
 * task: the OperationCancelledError is raised inside it in a later task phase, which is why the
 * tests step once more after a cancel. The last part runs a polling loop owned by an object and
 * ends it through its condition or through the owner's destruction.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "engine/tasks/Tasks.h"
#include "tests/engine/tasks/TaskTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::CancellationSource;
using engine::CancellationToken;
using engine::Task;
using engine::TaskStatus;

class Owner : public engine::Component {};

/// Waits in one of the cancellable ways, then records that it went on.
using Wait = std::function<Task<>(CancellationToken)>;

// The flag is set only if the wait returns normally. A cancelled wait throws out of the co_await
// and skips it, so the flag tells an ended wait from a completed one.
Task<> WaitThenRecord(Wait wait, CancellationToken token, bool& wentOn)
{
    co_await wait(token);
    wentOn = true;
}

Task<> DelayWait(CancellationToken token) { co_await engine::Delay(10.0, token); }
Task<> UnscaledWait(CancellationToken token) { co_await engine::Delay(10.0, engine::DelayTime::Unscaled, token); }
Task<> FramesWait(CancellationToken token) { co_await engine::DelayFrames(600, token); }
Task<> YieldWait(CancellationToken token)
{
    for (;;) {
        co_await engine::Yield(token);
    }
}
Task<> UntilWait(CancellationToken token) { co_await engine::WaitUntil([] { return false; }, token); }
Task<> OperationWait(CancellationToken token)
{
    // Nobody else holds this operation, so it is never completed.
    co_await engine::WaitFor(std::make_shared<engine::AsyncOperation>(), token);
}

struct WaitCase {
    const char* name;
    Wait wait;
};
const WaitCase kWaits[] = {
    {"Delay", DelayWait},         {"unscaled Delay", UnscaledWait}, {"DelayFrames", FramesWait},
    {"Yield loop", YieldWait},    {"WaitUntil", UntilWait},         {"scene operation", OperationWait},
};

// The steps follow the delay between destroying and waking: the component goes at the end of frame
// 2 and cancels its token, too late for that frame's task phase, so the task ends in frame 3.
// Result() then throws the cancellation instead of returning.
TEST(CancellationTest, TokenTiedToADestroyedComponentEndsEveryKindOfWait)
{
    for (const WaitCase& c : kWaits) {
        SCOPED_TRACE(c.name);
        test::SceneTestContext ctx;
        Owner& owner = ctx.CreateScene().CreateObject("Owner").AddComponent<Owner>();
        bool wentOn = false;
        Task<> task = WaitThenRecord(c.wait, engine::TokenOnDestroy(owner), wentOn);
        ctx.Step(2);
        engine::Destroy(owner.gameObject());
        ctx.Step(1); // the component goes at the end of this frame; the task is queued
        EXPECT_FALSE(task.IsDone());
        ctx.Step(1);
        EXPECT_EQ(task.Status(), TaskStatus::Cancelled);
        EXPECT_FALSE(wentOn);
        EXPECT_THROW(task.Result(), engine::OperationCancelledError);
        EXPECT_EQ(ctx.engine.Tasks().PendingCount(), 0u);
    }
}

// There is no Step here: the cancelled token must be noticed at the await itself, which leaves the
// task finished when the call returns.
TEST(CancellationTest, AlreadyCancelledTokenEndsTheWaitWithoutSuspending)
{
    for (const WaitCase& c : kWaits) {
        SCOPED_TRACE(c.name);
        test::SceneTestContext ctx;
        CancellationSource source;
        source.Cancel();
        bool wentOn = false;
        Task<> task = WaitThenRecord(c.wait, source.Token(), wentOn);
        EXPECT_TRUE(task.IsCancelled());
        EXPECT_FALSE(wentOn);
    }
}

// Because the exception is caught and a value returned, this task ends as succeeded, not
// cancelled.
Task<int> CleansUp(CancellationToken token, std::vector<std::string>& calls)
{
    try {
        co_await engine::Delay(5.0, token);
        calls.push_back("finished");
    } catch (const engine::OperationCancelledError&) {
        calls.push_back("cleaned up");
    }
    co_return 1;
}

Task<int> ValueAfterDelay(CancellationToken token)
{
    co_await engine::Delay(5.0, token);
    co_return 2;
}

Task<int> AwaitsCancelled(Task<int> child) { co_return co_await child; }

// The delays last 5 s, or 300 frames, so after three frames only the cancel can end them. calls is
// still empty right after it because the catch block runs in the next task phase, not inside
// Cancel().
TEST(CancellationTest, CancellationIsAnExceptionATaskMayCatch)
{
    test::SceneTestContext ctx;
    CancellationSource source;
    std::vector<std::string> calls;
    Task<int> catching = CleansUp(source.Token(), calls);
    Task<int> plain = AwaitsCancelled(AwaitsCancelled(ValueAfterDelay(source.Token())));
    ctx.Step(3);
    source.Cancel();
    source.Cancel(); // once is enough; again changes nothing
    EXPECT_TRUE(calls.empty());
    ctx.Step(1);
    ASSERT_TRUE(catching.IsSucceeded());
    EXPECT_EQ(catching.Result(), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"cleaned up"});
    EXPECT_TRUE(plain.IsCancelled()); // the cancellation travels up the chain of awaiters
}

// A withdrawn callback stays silent, and one that throws is logged without the exception leaving
// Cancel(). The second Cancel() runs nothing again, so kept stays at 1. Registering on a source
// that is already cancelled calls back at once, so a late listener does not miss the event.
TEST(CancellationTest, RegistrationsRunOnceAndCanBeWithdrawn)
{
    CancellationSource source;
    CancellationToken token = source.Token();
    EXPECT_TRUE(token.CanBeCancelled());
    EXPECT_FALSE(CancellationToken::None().CanBeCancelled());
    int kept = 0;
    int withdrawn = 0;
    engine::CancellationRegistration keep = token.Register([&] { ++kept; });
    engine::CancellationRegistration drop = token.Register([&] { ++withdrawn; });
    drop.Reset();
    {
        test::LogCapture log;
        engine::CancellationRegistration failing = token.Register([] { throw std::runtime_error("listener broke"); });
        source.Cancel();
        EXPECT_TRUE(log.Contains("listener broke"));
    }
    source.Cancel();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(withdrawn, 0);
    EXPECT_TRUE(token.IsCancellationRequested());
    EXPECT_THROW(token.ThrowIfCancellationRequested(), engine::OperationCancelledError);
    int late = 0;
    engine::CancellationRegistration after = token.Register([&] { ++late; });
    EXPECT_EQ(late, 1);
}

/// How a polling loop waits for the next frame.
enum class FrameWait { Yield, DelayFrames, ZeroDelay, WaitUntil };

/// A member task started from its owner's constructor that polls once a frame, waiting with a
/// token it keeps in a local: the shape of the scene-flow controller's start. GCC 12 at -O2 lost
/// the token copied into each wait of such a loop when the waits took it by value (the second
/// wait saw a broken token and the task never woke), so every wait takes its token by reference.
class PollingOwner {
public:
    // Poll runs up to its first wait during this call and uses _lifetime, _done and _checks.
    // Starting it in the body, after all members are initialised, is what makes that possible.
    PollingOwner(FrameWait wait, std::shared_ptr<bool> done) : _done(std::move(done))
    {
        switch (wait) {
        case FrameWait::Yield:
            Poll<FrameWait::Yield>().Forget();
            break;
        case FrameWait::DelayFrames:
            Poll<FrameWait::DelayFrames>().Forget();
            break;
        case FrameWait::ZeroDelay:
            Poll<FrameWait::ZeroDelay>().Forget();
            break;
        case FrameWait::WaitUntil:
            Poll<FrameWait::WaitUntil>().Forget();
            break;
        }
    }
    // The suspended loop holds this. Cancelling makes its wait throw, and the exception leaves
    // Poll without touching a member, so the task may unwind a frame after the object is gone.
    ~PollingOwner() { _lifetime.Cancel(); }
    // A running loop points at this very object; a copy or a moved object would have no loop of
    // its own.
    PollingOwner(const PollingOwner&) = delete;
    PollingOwner& operator=(const PollingOwner&) = delete;

    int polls = 0;
    bool finished = false;

private:
    // One loop per kind of wait, each with nothing else in it: the fault showed only in that shape.
    template <FrameWait Wait>
    Task<> Poll()
    {
        // A local copy lives in the coroutine's frame, so it is still there when the owner and its
        // source are not.
        const CancellationToken token = _lifetime.Token();
        do {
            if constexpr (Wait == FrameWait::Yield) {
                co_await engine::Yield(token);
            } else if constexpr (Wait == FrameWait::DelayFrames) {
                // Has to be 1 or more: DelayFrames(0) does not wait, and the loop would spin
                // without giving the frame back.
                co_await engine::DelayFrames(1, token);
            } else if constexpr (Wait == FrameWait::ZeroDelay) {
                co_await engine::Delay(0.0, token);
            } else {
                // False when awaited, true at the next frame's check.
                co_await engine::WaitUntil([this] { return ++_checks % 2 == 0; }, token);
            }
            // Counted after the wait, and the condition is read after that, so a done flag set
            // between frames still gives one more poll. With a null _done the loop ends after one
            // wait.
            ++polls;
        } while (_done && !*_done);
        finished = true;
    }

    CancellationSource _lifetime;
    std::shared_ptr<bool> _done;
    // Runs on across the waits, two checks to each: 1 is false and 2 true for the first wait, 3
    // false and 4 true for the second. An extra or missing check would upset the rhythm of one
    // poll a frame.
    int _checks = 0;
};

struct FrameWaitCase {
    const char* name;
    FrameWait wait;
};
const FrameWaitCase kFrameWaits[] = {
    {"Yield", FrameWait::Yield},
    {"DelayFrames(1)", FrameWait::DelayFrames},
    {"Delay(0)", FrameWait::ZeroDelay},
    {"WaitUntil", FrameWait::WaitUntil},
};

// Three frames give three polls; the flag is then set, and the fourth poll is the one that sees
// it.
TEST(CancellationTest, ALoopOfWaitsWithAKeptTokenWakesEveryFrameUntilItsConditionHolds)
{
    for (const FrameWaitCase& c : kFrameWaits) {
        SCOPED_TRACE(c.name);
        test::SceneTestContext ctx;
        auto done = std::make_shared<bool>(false);
        PollingOwner owner(c.wait, done);
        ctx.Step(3);
        EXPECT_EQ(owner.polls, 3);
        EXPECT_FALSE(owner.finished);
        *done = true;
        ctx.Step(1);
        EXPECT_EQ(owner.polls, 4);
        EXPECT_TRUE(owner.finished);
        EXPECT_EQ(ctx.engine.Tasks().PendingCount(), 0u);
    }
}

TEST(CancellationTest, ALoopOfWaitsWithAKeptTokenEndsWhenItsOwnerGoes)
{
    for (const FrameWaitCase& c : kFrameWaits) {
        SCOPED_TRACE(c.name);
        test::SceneTestContext ctx;
        auto owner = std::make_unique<PollingOwner>(c.wait, std::make_shared<bool>(false));
        ctx.Step(2);
        EXPECT_EQ(owner->polls, 2);
        owner.reset();
        // The destructor has only cancelled the token; the task needs this task phase to unwind
        // and leave the pending count.
        ctx.Step(1);
        EXPECT_EQ(ctx.engine.Tasks().PendingCount(), 0u);
    }
}

} // namespace
