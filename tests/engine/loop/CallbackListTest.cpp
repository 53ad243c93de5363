#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/loop/CallbackList.h"

namespace {

using List = engine::CallbackList<int>;

// What callbacks do to their own list while it is being called: each case sets the list up,
// calls it twice and checks who ran in which call.
struct DuringCall {
    const char* name;
    void (*setUp)(List& list, std::vector<std::string>& ran);
    std::vector<std::string> expected;
};

void AddsManyDuringTheCall(List& list, std::vector<std::string>& ran)
{
    // Enough additions to move a growing array's entries while the adding callback still runs.
    list.Add([&list, &ran](int call) {
        ran.push_back("adder " + std::to_string(call));
        if (call == 1) {
            for (int i = 0; i < 100; ++i) {
                list.Add([&ran, i](int later) {
                    if (i == 0 || i == 99) {
                        ran.push_back("added " + std::to_string(i) + " in " + std::to_string(later));
                    }
                });
            }
        }
        // Reads its own captures after the additions.
        ran.push_back("adder done " + std::to_string(call));
    });
}

void RemovesOthersDuringTheCall(List& list, std::vector<std::string>& ran)
{
    auto second = std::make_shared<int>(0);
    const int first = list.Add([&list, &ran, second](int call) {
        ran.push_back("first " + std::to_string(call));
        list.Remove(*second);
    });
    *second = list.Add([&ran](int call) { ran.push_back("second " + std::to_string(call)); });
    list.Add([&list, &ran, first](int call) {
        ran.push_back("third " + std::to_string(call));
        list.Remove(first);
    });
}

void CallsItselfAgain(List& list, std::vector<std::string>& ran)
{
    list.Add([&list, &ran](int call) {
        ran.push_back("outer " + std::to_string(call));
        if (call == 1) {
            list.Invoke(10);
            // Added inside the inner call: it runs from the next outer call on.
            list.Add([&ran](int late) { ran.push_back("late " + std::to_string(late)); });
        }
    });
}

class CallbackListTest : public ::testing::TestWithParam<DuringCall> {};

TEST_P(CallbackListTest, ChangesDuringACallTakeEffectSafely)
{
    const DuringCall& test = GetParam();
    List list;
    std::vector<std::string> ran;
    test.setUp(list, ran);
    list.Invoke(1);
    list.Invoke(2);
    EXPECT_EQ(ran, test.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallbackListTest,
    ::testing::Values(
        DuringCall{"AddsManyDuringTheCall", AddsManyDuringTheCall,
                   {"adder 1", "adder done 1", "adder 2", "adder done 2", "added 0 in 2", "added 99 in 2"}},
        DuringCall{"RemovesOthersDuringTheCall", RemovesOthersDuringTheCall, {"first 1", "third 1", "third 2"}},
        DuringCall{"CallsItselfAgain", CallsItselfAgain, {"outer 1", "outer 10", "outer 2", "late 2"}}),
    [](const ::testing::TestParamInfo<DuringCall>& info) { return std::string(info.param.name); });

} // namespace
