/*
 * Pushes values through chains of stream operators and compares what comes out with an expected
 * log. The table-driven test builds a case's chain on a fresh subject, sends six values and a
 * completion, and records both in one list so that their order is checked too. The remaining tests
 * cover a change of value type, a source that replays a value during Subscribe, and the
 * independence of two subscriptions to the same chain.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/rx/ReactiveProperty.h"
#include "engine/rx/Subject.h"

namespace {

using engine::rx::Disposable;
using engine::rx::Observable;
using engine::rx::Subject;

struct ChainCase {
    const char* name;
    // Receives the source and returns the stream to subscribe to; nothing flows until the test
    // subscribes.
    std::function<Observable<int>(const Observable<int>&)> chain;
    std::vector<std::string> expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of raw bytes.
void PrintTo(const ChainCase& c, std::ostream* out) { *out << c.name; }

class OperatorChains : public ::testing::TestWithParam<ChainCase> {};

// Values 1..6 pushed through a chain, then completion; "|" marks the completion.
TEST_P(OperatorChains, DeliverWhatTheChainLetsThrough)
{
    Subject<int> source;
    std::vector<std::string> log;
    Disposable subscription = GetParam().chain(source).Subscribe([&](int v) { log.push_back(std::to_string(v)); },
                                                                 [&] { log.push_back("|"); });
    // All six values are sent even when the chain has finished early, so a Take that let anything
    // through after its end would show up behind the completion mark.
    for (int v = 1; v <= 6; ++v) {
        source.OnNext(v);
    }
    source.OnCompleted();
    EXPECT_EQ(log, GetParam().expected);
    EXPECT_FALSE(source.HasObservers());
}

// The last argument turns the case name into part of the test name, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperatorChains,
    ::testing::Values(
        ChainCase{"Where", [](auto& s) { return s.Where([](int v) { return v % 2 == 0; }); }, {"2", "4", "6", "|"}},
        ChainCase{"Select", [](auto& s) { return s.Select([](int v) { return v * 10; }); },
                  {"10", "20", "30", "40", "50", "60", "|"}},
        ChainCase{"Skip", [](auto& s) { return s.Skip(4); }, {"5", "6", "|"}},
        ChainCase{"Take", [](auto& s) { return s.Take(2); }, {"1", "2", "|"}},
        ChainCase{"TakeMoreThanThereIs", [](auto& s) { return s.Take(10); }, {"1", "2", "3", "4", "5", "6", "|"}},
        ChainCase{"TakeNone", [](auto& s) { return s.Take(0); }, {"|"}},
        ChainCase{"First", [](auto& s) { return s.First(); }, {"1", "|"}},
        ChainCase{"Composed",
                  [](auto& s) {
                      // Where drops 1, Select turns 2 to 6 into 4, 9, 16, 25 and 36, Skip removes
                      // the 4, and Take ends the stream after 9 and 16.
                      return s.Where([](int v) { return v > 1; }).Select([](int v) { return v * v; }).Skip(1).Take(2);
                  },
                  {"9", "16", "|"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Operators, SelectChangesTheValueType)
{
    Subject<int> source;
    std::vector<std::string> seen;
    Disposable subscription =
        source.Select([](int v) { return std::string(static_cast<std::size_t>(v), '*'); }).Subscribe([&](const std::string& s) {
            seen.push_back(s);
        });
    source.OnNext(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"***"}));
}

TEST(Operators, FirstOfAPropertyTakesTheReplayedValueAndLetsGo)
{
    // Subscribing replays 4 at once, so First completes before Subscribe has returned a handle;
    // the later write of 5 finds no one listening.
    engine::rx::ReactiveProperty<int> property(4);
    std::vector<std::string> log;
    Disposable subscription =
        property.First().Subscribe([&](int v) { log.push_back(std::to_string(v)); }, [&] { log.push_back("|"); });
    property.SetValue(5);
    EXPECT_EQ(log, (std::vector<std::string>{"4", "|"}));
    // The source link ended even though the value came inside Subscribe.
    EXPECT_FALSE(property.HasObservers());
    EXPECT_TRUE(subscription.IsDisposed());
}

TEST(Operators, EachSubscribeRunsTheChainAfresh)
{
    Subject<int> source;
    // This only describes the chain. The count of two belongs to each subscription: the first
    // takes 1 and 2, while the second starts after 1 has passed and takes 2 and 3.
    Observable<int> firstTwo = source.Take(2);
    std::vector<int> a, b;
    Disposable first = firstTwo.Subscribe([&](int v) { a.push_back(v); });
    source.OnNext(1);
    Disposable second = firstTwo.Subscribe([&](int v) { b.push_back(v); });
    source.OnNext(2);
    source.OnNext(3);
    EXPECT_EQ(a, (std::vector<int>{1, 2}));
    EXPECT_EQ(b, (std::vector<int>{2, 3}));
}

} // namespace
