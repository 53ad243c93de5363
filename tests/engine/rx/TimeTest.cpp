/*
 * Checks the time-based streams against an engine that is stepped frame by frame. Tests on the
 * fixture subscribe, push values or step a counted number of 1/60 s frames, then compare what
 * arrived and when. Some also read the engine's timer and every-frame queues and the global
 * subscription count, to see that ended subscriptions leave nothing behind. The RxWithoutEngine
 * tests use no fixture, so they can subscribe with no engine running or let the engine die before
 * its handles.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/rx/CompositeDisposable.h"
#include "engine/rx/EveryUpdate.h"
#include "engine/rx/LiveSubscriptionCount.h"
#include "engine/rx/Subject.h"
#include "engine/rx/Timer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::rx::Disposable;
using engine::rx::Observable;
using engine::rx::Subject;
using engine::rx::Unit;

class RxTimeTest : public ::testing::Test {
protected:
    RxTimeTest() { context.CreateScene(); }
    test::SceneTestContext context;
};

/// A half-second wait of some kind; a delay waits from the value pushed into `source`.
struct WaitCase {
    // Also becomes the test name suffix, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    std::function<Observable<Unit>(Subject<Unit>&)> wait;
    bool unscaled;
    // Whether the stream ends by itself after firing. A plain delay does not: it completes only
    // after its source, and the test never completes `source`.
    bool completes;
};
void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

class HalfSecondWaits : public RxTimeTest, public ::testing::WithParamInterface<WaitCase> {};

// Frames are 1/60 s: half a second is 30 frames. At time scale 0 a scaled wait stands still for
// as long as it lasts; back at 1 it goes on where it stopped. An unscaled wait does not stop.
TEST_P(HalfSecondWaits, StandStillAtTimeScaleZeroAndGoOnAtOne)
{
    Subject<Unit> source;
    int fired = 0;
    bool completed = false;
    Disposable subscription = GetParam().wait(source).Subscribe([&] { ++fired; }, [&] { completed = true; });
    // Pushed after Subscribe, since a subject hands a value only to those already listening. It
    // starts the clock of the delay cases; the timers started theirs on subscription.
    source.OnNext();

    context.Step(15);
    context.engine.SetTimeScale(0.0);
    context.Step(600);
    // Frame 30 falls inside the 600 frames at scale 0, so an unscaled wait has fired by now.
    if (GetParam().unscaled) {
        EXPECT_EQ(fired, 1);
        return;
    }
    EXPECT_EQ(fired, 0);
    context.engine.SetTimeScale(1.0);
    // 15 + 14 = 29 scaled frames so far, one short of the half second; the next one is the 30th.
    context.Step(14);
    EXPECT_EQ(fired, 0);
    context.Step(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(completed, GetParam().completes);
}

// DelayedTimer chains two waits of 15 frames, so time stops right where the first ends and the
// second begins. The closing lambda turns each case's `name` into its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, HalfSecondWaits,
    ::testing::Values(WaitCase{"Timer", [](auto&) { return engine::rx::Timer(0.5); }, false, true},
                      WaitCase{"TimerMs", [](auto&) { return engine::rx::TimerMs(500); }, false, true},
                      WaitCase{"Delay", [](Subject<Unit>& s) { return s.Delay(0.5); }, false, false},
                      WaitCase{"DelayedTimer", [](auto&) { return engine::rx::Timer(0.25).Delay(0.25); }, false, true},
                      WaitCase{"UnscaledTimer", [](auto&) { return engine::rx::Timer(0.5, true); }, true, true},
                      WaitCase{"UnscaledDelay", [](Subject<Unit>& s) { return s.Delay(0.5, true); }, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

/// Starts a wait from inside a frame (its OnUpdate on `startFrame`) and records the frame it fires in.
class StartsInFrame : public engine::Component {
public:
    std::int64_t startFrame = 1;
    std::function<Observable<Unit>()> wait;
    std::int64_t firedFrame = -1;
    Disposable subscription;

    void OnUpdate() override
    {
        // Equality, not >=, makes the wait start once, although OnUpdate runs in each frame.
        if (engine::Engine::Current().GetClock().frameCount == startFrame) {
            subscription = wait().Subscribe([this] { firedFrame = engine::Engine::Current().GetClock().frameCount; });
        }
    }
};

TEST_F(RxTimeTest, ZeroWaitsFireOnTheNextFrame)
{
    Subject<Unit> source;
    const std::vector<std::pair<const char*, std::function<Observable<Unit>()>>> waits = {
        {"TimerMs(0)", [] { return engine::rx::TimerMs(0); }},
        {"Timer(0)", [] { return engine::rx::Timer(0.0); }},
        {"Timer(-1)", [] { return engine::rx::Timer(-1.0); }},
        {"Delay(0)", [&] { return engine::rx::Timer(0.0).Delay(0.0); }},
    };
    std::vector<StartsInFrame*> probes;
    for (const auto& [name, wait] : waits) {
        auto& probe = context.Scenes().ActiveScene()->CreateObject(name).AddComponent<StartsInFrame>();
        // The test runs frames 0 to 5. The waits start inside frame 3, so a zero or negative wait
        // that fired at once would record 3; one put off to the next frame records 4.
        probe.startFrame = 3;
        probe.wait = wait;
        probes.push_back(&probe);
    }
    context.Step(6);
    EXPECT_EQ(probes[0]->firedFrame, 4);
    EXPECT_EQ(probes[1]->firedFrame, 4);
    EXPECT_EQ(probes[2]->firedFrame, 4);
    // Two waits of one frame each.
    EXPECT_EQ(probes[3]->firedFrame, 5);
}

TEST_F(RxTimeTest, DelayKeepsOrderAndDelaysTheCompletion)
{
    Subject<int> source;
    std::vector<std::string> log;
    Disposable subscription = source.Delay(0.1).Subscribe([&](int v) { log.push_back(std::to_string(v)); },
                                                          [&] { log.push_back("|"); });
    // 0.1 s is 6 frames: 1 is due after 6 steps, while 2 and the completion, sent 3 frames later,
    // are due after 9.
    source.OnNext(1);
    context.Step(3);
    source.OnNext(2);
    source.OnCompleted();
    EXPECT_TRUE(log.empty());
    context.Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"1"}));
    context.Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"1", "2", "|"}));
    EXPECT_TRUE(subscription.IsDisposed());
}

TEST_F(RxTimeTest, DisposingCancelsPendingDeliveries)
{
    // The count is global, so the test compares with the figure at its start rather than with
    // zero.
    const std::size_t baseline = engine::rx::LiveSubscriptionCount();
    Subject<int> source;
    int delivered = 0;
    Disposable delayed = source.Delay(0.5).Subscribe([&](int) { ++delivered; });
    Disposable timer = engine::rx::Timer(0.5).Subscribe([&] { ++delivered; });
    source.OnNext(1);
    source.OnNext(2);
    // One entry for the timer and one for each of the two values the delay is holding.
    EXPECT_EQ(context.engine.Timers().Count(), 3u);
    delayed.Dispose();
    timer.Dispose();
    EXPECT_EQ(context.engine.Timers().Count(), 0u);
    EXPECT_FALSE(source.HasObservers());
    context.Step(60);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(engine::rx::LiveSubscriptionCount(), baseline);
}

TEST_F(RxTimeTest, DisposingFromInsideADelayedDeliveryStopsTheRest)
{
    Subject<int> source;
    std::vector<int> seen;
    // Declared ahead of the assignment so the callback can dispose it by reference. Both values
    // fall due in the same frame, so the second must be dropped while the queue is already
    // delivering.
    Disposable subscription;
    subscription = source.Delay(0.0).Subscribe([&](int v) {
        seen.push_back(v);
        subscription.Dispose();
    });
    source.OnNext(1);
    source.OnNext(2);
    context.Step(3);
    EXPECT_EQ(seen, (std::vector<int>{1}));
}

TEST_F(RxTimeTest, EveryUpdateEmitsTheFrameNumberAfterTheUpdateHooks)
{
    struct Updater : engine::Component {
        std::vector<std::string>* log = nullptr;
        void OnUpdate() override { log->push_back("update"); }
        void OnLateUpdate() override { log->push_back("late"); }
    };
    std::vector<std::string> log;
    context.Scenes().ActiveScene()->CreateObject("u").AddComponent<Updater>().log = &log;
    Disposable subscription = engine::rx::EveryUpdate().Subscribe([&](std::int64_t frame) {
        log.push_back("frame " + std::to_string(frame));
    });
    context.Step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"update", "frame 0", "late", "update", "frame 1", "late"}));

    subscription.Dispose();
    log.clear();
    context.Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"update", "late"}));
}

TEST_F(RxTimeTest, EveryUpdateSubscribedDuringAFrameStartsOnTheNext)
{
    std::vector<std::int64_t> frames;
    Disposable inner;
    // First() ends the outer stream after frame 0. The inner one joins while frame 0 is being
    // delivered and must not see it, so its list begins at 1; in the end it is the only entry left
    // in the every-frame queue.
    Disposable outer = engine::rx::EveryUpdate().First().Subscribe([&](std::int64_t) {
        inner = engine::rx::EveryUpdate().Subscribe([&](std::int64_t frame) { frames.push_back(frame); });
    });
    context.Step(3);
    EXPECT_EQ(frames, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(context.engine.EveryFrame().Count(), 1u);
}

TEST(RxWithoutEngine, TimeStreamsLogAnErrorAndDeliverNothing)
{
    // An engine left over from another test would make the streams work, so stop here if one is
    // current.
    ASSERT_EQ(engine::Engine::TryCurrent(), nullptr);
    test::LogCapture logs;
    Subject<int> source;
    int delivered = 0;
    Disposable timer = engine::rx::Timer(0.1).Subscribe([&] { ++delivered; });
    Disposable every = engine::rx::EveryUpdate().Subscribe([&](std::int64_t) { ++delivered; });
    Disposable delayed = source.Delay(0.1).Subscribe([&](int) { ++delivered; });
    source.OnNext(1);
    EXPECT_TRUE(logs.Contains("Timer: no engine is running"));
    EXPECT_TRUE(logs.Contains("EveryUpdate: no engine is running"));
    EXPECT_TRUE(logs.Contains("Delay: no engine is running"));
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(timer.IsDisposed() && every.IsDisposed() && delayed.IsDisposed());
}

TEST(RxWithoutEngine, HandlesOutliveTheirEngine)
{
    const std::size_t baseline = engine::rx::LiveSubscriptionCount();
    Disposable timer, every, delayed;
    Subject<int> source;
    {
        test::SceneTestContext context;
        timer = engine::rx::Timer(1.0).Subscribe([] {});
        every = engine::rx::EveryUpdate().Subscribe([](std::int64_t) {});
        delayed = source.Delay(1.0).Subscribe([](int) {});
        source.OnNext(1);
        // Two frames are far less than 1 s, so the timer and the delayed value are still pending
        // when the context is destroyed.
        context.Step(2);
    }
    // The engine and its queues are gone: the pending work went with them, disposing is harmless.
    timer.Dispose();
    every.Dispose();
    delayed.Dispose();
    source.OnNext(2);
    EXPECT_EQ(engine::rx::LiveSubscriptionCount(), baseline);
}

// The last owner of a presenter sits in a pending callback; when the engine goes away, freeing
// that callback destroys the presenter, whose bag ends its other subscriptions on the same queues.
TEST(RxWithoutEngine, TeardownThatEndsOtherSubscriptions)
{
    struct Presenter {
        engine::rx::CompositeDisposable bag;
    };
    const std::size_t baseline = engine::rx::LiveSubscriptionCount();
    {
        test::SceneTestContext context;
        for (int i = 0; i < 4; ++i) {
            auto presenter = std::make_shared<Presenter>();
            // The owning callbacks come first in both lists, so they are freed while the bag's are queued.
            Disposable timer = engine::rx::Timer(1.0).Subscribe([presenter] {});
            // After this iteration only the two capturing callbacks own the presenter, and its bag
            // is destroyed with the last of them.
            Disposable every = engine::rx::EveryUpdate().Subscribe([presenter](std::int64_t) {});
            engine::rx::Timer(5.0 + i).Subscribe([] {}).AddTo(presenter->bag);
            engine::rx::EveryUpdate().Subscribe([](std::int64_t) {}).AddTo(presenter->bag);
        }
        // Runs the every-frame callbacks but leaves the 1 s timers pending, so their copies of
        // `presenter` are freed by the teardown.
        context.Step(2);
    }
    EXPECT_EQ(engine::rx::LiveSubscriptionCount(), baseline);
}

} // namespace
