/*
 * Checks how a subject delivers values when its set of subscribers changes in the middle of a
 * delivery, and how completion and destruction end subscriptions. In the table-driven test the
 * first subscriber runs an action during the first value, and a second value then shows which
 * subscribers remain. The other tests cover subscribing after completion, a subscriber that
 * destroys the subject, streams without a value, and the release of what a callback captured.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/rx/LiveSubscriptionCount.h"
#include "engine/rx/Subject.h"

namespace {

using engine::rx::Disposable;
using engine::rx::Subject;
using engine::rx::Unit;

/// Three subscribers A, B, C on one subject, each logging "<name><value>". On the first value, A
/// runs the case's action; the subject then gets a second value.
struct Fixture {
    Subject<int> subject;
    std::vector<std::string> log;
    // Kept as members so that a case's action can reach every handle; late is filled only by
    // actions that subscribe during delivery.
    Disposable a, b, c, late;

    Disposable Logger(const std::string& name)
    {
        // The callback stores this, so a fixture must not be copied or moved once a logger is
        // attached; the name is copied because the argument may be a temporary.
        return subject.Subscribe([this, name](int v) { log.push_back(name + std::to_string(v)); });
    }
};

struct ReentryCase {
    const char* name;
    std::function<void(Fixture&)> actionOfA;
    std::vector<std::string> expected;
};
void PrintTo(const ReentryCase& c, std::ostream* out) { *out << c.name; }

class SubjectReentry : public ::testing::TestWithParam<ReentryCase> {};

TEST_P(SubjectReentry, SubscribeAndDisposeDuringDelivery)
{
    Fixture f;
    bool acted = false;
    f.a = f.subject.Subscribe([&](int v) {
        f.log.push_back(std::string("A").append(std::to_string(v)));
        if (!acted) {
            // Set before the action runs: the nested case sends a value from inside it, which
            // calls this callback again and would otherwise recurse without end.
            acted = true;
            GetParam().actionOfA(f);
        }
    });
    // Subscribed after A, and delivery follows subscription order, so B and C have not yet seen
    // the first value when A acts.
    f.b = f.Logger("B");
    f.c = f.Logger("C");
    f.subject.OnNext(1);
    f.subject.OnNext(2);
    EXPECT_EQ(f.log, GetParam().expected);
}

// Disposal counts at once, even for the value in flight: dropping B during 1 leaves A1, C1. A
// subscriber added during 1 starts with the next value, hence N2 but no N1. A nested 9 reaches all
// three before B and C get the outer 1. Completing during 1 cuts off B and C and makes the later 2
// silent.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubjectReentry,
    ::testing::Values(
        ReentryCase{"Nothing", [](Fixture&) {}, {"A1", "B1", "C1", "A2", "B2", "C2"}},
        ReentryCase{"DisposeLaterSubscriber", [](Fixture& f) { f.b.Dispose(); }, {"A1", "C1", "A2", "C2"}},
        ReentryCase{"DisposeSelf", [](Fixture& f) { f.a.Dispose(); }, {"A1", "B1", "C1", "B2", "C2"}},
        ReentryCase{"DisposeAll", [](Fixture& f) { f.a.Dispose(), f.b.Dispose(), f.c.Dispose(); }, {"A1"}},
        ReentryCase{"DisposeTwice", [](Fixture& f) { f.b.Dispose(), f.b.Dispose(); }, {"A1", "C1", "A2", "C2"}},
        ReentryCase{"SubscribeNewGetsTheNextValue", [](Fixture& f) { f.late = f.Logger("N"); },
                    {"A1", "B1", "C1", "A2", "B2", "C2", "N2"}},
        ReentryCase{"SubscribeThenDisposeNew", [](Fixture& f) { f.late = f.Logger("N"), f.late.Dispose(); },
                    {"A1", "B1", "C1", "A2", "B2", "C2"}},
        ReentryCase{"NestedValue", [](Fixture& f) { f.subject.OnNext(9); },
                    {"A1", "A9", "B9", "C9", "B1", "C1", "A2", "B2", "C2"}},
        ReentryCase{"CompleteMidDelivery", [](Fixture& f) { f.subject.OnCompleted(); }, {"A1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Subject, CompletionEndsEverySubscriptionAndCompletesLateSubscribers)
{
    const std::size_t baseline = engine::rx::LiveSubscriptionCount();
    Subject<int> subject;
    std::vector<std::string> log;
    Disposable first = subject.Subscribe([&](int v) { log.push_back(std::to_string(v)); }, [&] { log.push_back("done"); });
    subject.OnNext(1);
    subject.OnCompleted();
    // After completion both calls are ignored, so the log gains neither a value nor a second
    // "done".
    subject.OnNext(2);
    subject.OnCompleted();
    EXPECT_EQ(log, (std::vector<std::string>{"1", "done"}));
    EXPECT_TRUE(first.IsDisposed());
    EXPECT_FALSE(subject.HasObservers());

    // A finished subject calls only the completion callback, inside Subscribe, and returns a
    // handle that is already disposed.
    Disposable late = subject.Subscribe([&](int) { log.push_back("late value"); }, [&] { log.push_back("late done"); });
    EXPECT_EQ(log.back(), "late done");
    EXPECT_TRUE(late.IsDisposed());
    EXPECT_EQ(engine::rx::LiveSubscriptionCount(), baseline);
}

TEST(Subject, DestroyedByItsOwnSubscriberMidDelivery)
{
    auto subject = std::make_unique<Subject<int>>();
    std::vector<std::string> log;
    Disposable a = subject->Subscribe([&](int) {
        log.push_back("A");
        // Destroys the subject while its own OnNext is still running. Delivery has to stop without
        // touching the destroyed object, so B never sees the value, and both handles outlive the
        // subject.
        subject.reset();
    });
    Disposable b = subject->Subscribe([&](int) { log.push_back("B"); });
    subject->OnNext(1);
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
    EXPECT_TRUE(a.IsDisposed());
    EXPECT_TRUE(b.IsDisposed());
    a.Dispose();
    b.Dispose();
}

TEST(Subject, UnitStreamTakesCallbacksWithoutArguments)
{
    Subject<Unit> clicked;
    int clicks = 0;
    Disposable subscription = clicked.Subscribe([&] { ++clicks; });
    clicked.OnNext();
    // A Unit carries no data, so passing one explicitly does the same as the call without an
    // argument.
    clicked.OnNext(Unit{});
    EXPECT_EQ(clicks, 2);
}

TEST(Subject, CallbackCapturesAreReleasedWhenTheSubscriptionEnds)
{
    Subject<int> subject;
    auto owner = std::make_shared<int>(0);
    std::weak_ptr<int> watch = owner;
    Disposable subscription = subject.Subscribe([owner](int) {});
    // From here on the callback's captured copy is the only owner, so the weak pointer shows
    // whether the callback still exists.
    owner.reset();
    EXPECT_FALSE(watch.expired());
    subscription.Dispose();
    // The handle itself is still in scope, so it is the disposal and not the handle's destruction
    // that releases the capture.
    EXPECT_TRUE(watch.expired());
}

} // namespace
