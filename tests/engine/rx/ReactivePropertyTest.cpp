/*
 * Checks a value holder that replays its current value to a new subscriber and then reports
 * changes synchronously. The table-driven test covers which writes are delivered; the others cover
 * late subscribers, forced delivery and the read-only view. The last three pin down the delicate
 * orders: a write made inside a delivery, a write made inside the replay, and the property being
 * destroyed while subscriptions and streams taken from it still exist.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/rx/LiveSubscriptionCount.h"
#include "engine/rx/ReactiveProperty.h"

namespace {

using engine::rx::Disposable;
using engine::rx::IReadOnlyReactiveProperty;
using engine::rx::ReactiveProperty;

struct WriteCase {
    const char* name;
    int initial;
    std::vector<int> writes;
    // Starts with the initial value, since the replay on subscribing is recorded like any other
    // delivery.
    std::vector<int> delivered;
};
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class ReactivePropertyWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ReactivePropertyWrites, ReplaysTheCurrentValueThenOnlyChanges)
{
    const WriteCase& c = GetParam();
    ReactiveProperty<int> property(c.initial);
    std::vector<int> seen;
    Disposable subscription = property.Subscribe([&](int v) { seen.push_back(v); });
    for (int value : c.writes) {
        // The size before the write tells a delivery from silence: an equal write adds nothing,
        // and then there is no new last element to compare.
        const std::size_t before = seen.size();
        property.SetValue(value);
        // Synchronous: whatever the write delivers has arrived when SetValue returns.
        EXPECT_EQ(property.Value(), value);
        if (seen.size() > before) {
            EXPECT_EQ(seen.back(), value);
        }
    }
    EXPECT_EQ(seen, c.delivered);
}

// A write is compared with the current value only, not with earlier ones. Writing 1, 1, 2, 2, 1
// onto 0 therefore delivers 0, 1, 2, 1: the repeats vanish, but the return to 1 counts as a
// change.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReactivePropertyWrites,
    ::testing::Values(WriteCase{"NoWrites", 7, {}, {7}}, WriteCase{"EqualWriteIsSilent", 7, {7, 7}, {7}},
                      WriteCase{"EachChange", 0, {1, 2, 3}, {0, 1, 2, 3}},
                      WriteCase{"RepeatsCollapse", 0, {1, 1, 2, 2, 1}, {0, 1, 2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReactiveProperty, LateSubscriberGetsTheCurrentValueOnly)
{
    ReactiveProperty<std::string> phase("Idle");
    phase.SetValue("Ready");
    std::vector<std::string> seen;
    Disposable subscription = phase.Subscribe([&](const std::string& v) { seen.push_back(v); });
    // The earlier "Idle" is not kept anywhere for latecomers; there is no history beyond the
    // current value.
    EXPECT_EQ(seen, (std::vector<std::string>{"Ready"}));
}

TEST(ReactiveProperty, ForceNotifyDeliversAnEqualValue)
{
    ReactiveProperty<int> property(3);
    int deliveries = 0;
    Disposable subscription = property.Subscribe([&](int) { ++deliveries; });
    property.SetValueAndForceNotify(3);
    // One delivery is the replay on subscribing, the other the forced write of the same 3.
    EXPECT_EQ(deliveries, 2);
}

TEST(ReactiveProperty, ReadOnlyViewReadsAndStreams)
{
    ReactiveProperty<int> property(1);
    const IReadOnlyReactiveProperty<int>& view = property;
    std::vector<int> seen;
    // The replayed 1 passes through the filter as well and is dropped there, which leaves only the
    // 2.
    Disposable subscription = view.Where([](int v) { return v > 1; }).Subscribe([&](int v) { seen.push_back(v); });
    property.SetValue(2);
    EXPECT_EQ(view.Value(), 2);
    EXPECT_EQ(seen, (std::vector<int>{2}));
}

// A subscriber that writes the property inside a delivery: the inner write is delivered to every
// subscriber at once, inside that write; the outer delivery then goes on with its own value.
TEST(ReactiveProperty, WriteFromInsideADeliveryIsDeliveredInsideThatWrite)
{
    ReactiveProperty<int> property(0);
    std::vector<std::string> log;
    Disposable a = property.Subscribe([&](int v) {
        log.push_back(std::string("A").append(std::to_string(v)));
        // The condition also ends the recursion: the inner write calls this callback again with 2,
        // which writes nothing.
        if (v == 1) {
            property.SetValue(2);
        }
    });
    Disposable b = property.Subscribe([&](int v) { log.push_back(std::string("B").append(std::to_string(v))); });
    // Removes the replayed "A0" and "B0", so the log holds only what the write below causes.
    log.clear();
    property.SetValue(1);
    // A gets 1 and writes 2, which reaches A and B before that write returns; only then does B get
    // the outer 1. B's last delivery is thus older than the value the property holds.
    EXPECT_EQ(log, (std::vector<std::string>{"A1", "A2", "B2", "B1"}));
    EXPECT_EQ(property.Value(), 2);
}

TEST(ReactiveProperty, WriteInsideTheReplayReachesTheNewSubscriber)
{
    ReactiveProperty<int> property(0);
    std::vector<int> seen;
    Disposable subscription = property.Subscribe([&](int v) {
        seen.push_back(v);
        if (v == 0) {
            // Subscribe has not returned yet, but the new subscriber still receives the 5, so it
            // must already be registered when the replay runs.
            property.SetValue(5);
        }
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 5}));
}

TEST(ReactiveProperty, DestroyingThePropertyEndsItsSubscriptions)
{
    const std::size_t baseline = engine::rx::LiveSubscriptionCount();
    auto property = std::make_unique<ReactiveProperty<int>>(1);
    // Taken while the property is alive, to be subscribed to only after it is gone.
    engine::rx::Observable<int> stream = property->AsObservable();
    int deliveries = 0;
    Disposable subscription = property->Subscribe([&](int) { ++deliveries; });
    EXPECT_EQ(engine::rx::LiveSubscriptionCount(), baseline + 1);

    property.reset();
    EXPECT_EQ(engine::rx::LiveSubscriptionCount(), baseline);
    EXPECT_TRUE(subscription.IsDisposed());
    // Disposing a handle whose source has already ended it must do nothing.
    subscription.Dispose();
    // The stream taken earlier outlives its source and delivers nothing.
    Disposable late = stream.Subscribe([&](int) { ++deliveries; });
    EXPECT_TRUE(late.IsDisposed());
    // The single delivery is the replay to the first subscriber; the late one got none.
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(engine::rx::LiveSubscriptionCount(), baseline);
}

} // namespace
