/*
 * Follows replay text all the way to pointer input. ReplayScript::Parse turns JSON into events
 * ordered by frame, or into an error that names the bad field, and ScriptedPointerSource then
 * plays such events back one frame at a time. The parse tests look only at the returned result.
 * The pointer tests hand parsed events to a source and poll it with rising frame numbers, because
 * its state carries over from one Poll to the next.
 */
#include <gtest/gtest.h>

#include "engine/input/ReplayScript.h"
#include "engine/input/ScriptedPointerSource.h"

namespace {

using engine::ReplayEvent;
using engine::ReplayScript;

// Each row pairs a bad text with the path its error must start with. Indexes in a path count from
// 0, so events[0].stroke[1] is the second point of the first event's stroke.
TEST(ReplayScriptTest, BadFilesNameTheField)
{
    struct Case {
        const char* text;
        const char* field;
    };
    // Where no single field is to blame, the path stops one level up: an event with no position,
    // or with both a pointer and a click, is reported as events[0]. The last rows separate two
    // overflows: 1e999 is too large for a double and is reported against the whole file, while
    // 3.5e38 fits a double but not a float (at most about 3.4e38) and is reported against its own
    // field.
    const Case cases[] = {
        {"not json", "(file)"},
        {"[1, 2]", "(file)"},
        {R"({"stage": 0})", "stage"},
        {R"({"stage": "3"})", "stage"},
        {R"({"settings": [1]})", "settings"},
        {R"({"drawer": 5})", "drawer"},
        {R"({"events": {}})", "events"},
        {R"({"events": [{"pointer": "down", "world": [0, 0]}]})", "events[0].frame"},
        {R"({"events": [{"frame": -1, "pointer": "down", "world": [0, 0]}]})", "events[0].frame"},
        {R"({"events": [{"frame": 1, "pointer": "tap", "world": [0, 0]}]})", "events[0].pointer"},
        {R"({"events": [{"frame": 1, "pointer": "down"}]})", "events[0]"},
        {R"({"events": [{"frame": 1, "pointer": "down", "world": [0]}]})", "events[0].world"},
        {R"({"events": [{"frame": 1, "pointer": "down", "screen": [0, "a"]}]})", "events[0].screen"},
        {R"({"events": [{"frame": 1, "pointer": "down", "world": [0, 0], "click": "A"}]})", "events[0]"},
        {R"({"events": [{"frame": 1, "stroke": []}]})", "events[0].stroke"},
        {R"({"events": [{"frame": 1, "stroke": [[0, 0], [1]]}]})", "events[0].stroke[1]"},
        {R"({"events": [{"frame": 1, "stroke": [[0, 0]], "framesPerPoint": 0}]})", "events[0].framesPerPoint"},
        {R"({"events": [{"frame": 1, "click": ""}]})", "events[0].click"},
        {R"({"events": [{"frame": 1, "pointer": "down", "world": [1e999, 0]}]})", "(file)"},
        {R"({"events": [{"frame": 1, "pointer": "down", "world": [3.5e38, 0]}]})", "events[0].world"},
        {R"({"events": [{"frame": 1, "stroke": [[0, 0], [0, -1e300]]}]})", "events[0].stroke[1]"},
    };
    for (const Case& c : cases) {
        const auto result = ReplayScript::Parse(c.text, "r.json");
        ASSERT_FALSE(result.error.empty()) << c.text;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with check. The colon after the field matters: without it an error for
        // events[0].frame would also satisfy a row that expects events[0].
        EXPECT_EQ(result.error.rfind(std::string("r.json: ") + c.field + ":", 0), 0u) << result.error;
        // A refused script hands back no events at all, even when the first point of a stroke was
        // good and only the second was bad.
        EXPECT_TRUE(result.script.events.empty());
    }
}

// Three points at two frames each become four events: down at frame 10, held at 12 and 14, and a
// release at 16 that carries the last point, (2, 1).
TEST(ReplayScriptTest, StrokeExpandsIntoPressHeldFramesAndRelease)
{
    const auto result = ReplayScript::Parse(
        R"({"stage": 3, "settings": {"Jump": true}, "drawer": {"_radius": 0.3},
            "events": [{"frame": 10, "stroke": [[0, 0], [1, 0], [2, 1]], "framesPerPoint": 2},
                       {"frame": 5, "click": "Canvas/Start"}]})",
        "r.json");
    ASSERT_TRUE(result.error.empty()) << result.error;
    const ReplayScript& script = result.script;
    EXPECT_EQ(script.stage, 3);
    EXPECT_EQ(script.settings["Jump"], true);
    EXPECT_EQ(script.drawer["_radius"], 0.3);
    // Must stop here on a wrong count, since the checks below index five entries.
    ASSERT_EQ(script.events.size(), 5u);
    // The click is written after the stroke but has the lower frame number, so it comes first:
    // order follows the frame, not the place in the text.
    EXPECT_EQ(script.events[0].kind, ReplayEvent::Kind::Click);
    const std::int64_t frames[] = {5, 10, 12, 14, 16};
    const ReplayEvent::Kind kinds[] = {ReplayEvent::Kind::Click, ReplayEvent::Kind::PointerDown,
                                       ReplayEvent::Kind::PointerHeld, ReplayEvent::Kind::PointerHeld,
                                       ReplayEvent::Kind::PointerUp};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(script.events[i].frame, frames[i]);
        EXPECT_EQ(script.events[i].kind, kinds[i]);
    }
    EXPECT_EQ(script.events[4].point, glm::vec2(2, 1));
}

// Pressed and released each last one frame, held runs from the down event until the frame of the
// release, and the position stays at the last event's point.
TEST(ScriptedPointerTest, PointerKeepsItsStateBetweenEvents)
{
    const auto result = ReplayScript::Parse(
        R"({"events": [{"frame": 1, "pointer": "down", "screen": [10, 20]},
                       {"frame": 3, "pointer": "held", "world": [1, 2]},
                       {"frame": 5, "pointer": "up", "screen": [30, 40]},
                       {"frame": 6, "click": "A/B"}]})",
        "r.json");
    ASSERT_TRUE(result.error.empty()) << result.error;
    std::vector<std::string> clicks;
    // The first function converts world points to screen points. The factor of 100 makes a
    // converted point easy to tell from a raw one: (1, 2) becomes (100, 200), while screen points
    // are passed on unchanged. The second receives the path of each click.
    engine::ScriptedPointerSource source(
        result.script.events, [](glm::vec2 world) { return world * 100.0f; },
        [&](const std::string& path) { clicks.push_back(path); });

    struct Expect {
        bool pressed, held, released;
        glm::vec2 position;
    };
    const Expect frames[] = {
        {false, false, false, {0, 0}},      // 0
        {true, true, false, {10, 20}},      // 1
        {false, true, false, {10, 20}},     // 2: held stays where it was
        {false, true, false, {100, 200}},   // 3: world point converted
        {false, true, false, {100, 200}},   // 4
        {false, false, true, {30, 40}},     // 5
        {false, false, false, {30, 40}},    // 6
    };
    for (std::int64_t frame = 0; frame < 7; ++frame) {
        const engine::PointerState state = source.Poll(frame);
        const Expect& e = frames[frame];
        EXPECT_EQ(state.pressed, e.pressed) << frame;
        EXPECT_EQ(state.held, e.held) << frame;
        EXPECT_EQ(state.released, e.released) << frame;
        EXPECT_EQ(state.position, e.position) << frame;
    }
    // The click at frame 6 is reported once and leaves the pointer where it was, at (30, 40).
    EXPECT_EQ(clicks, (std::vector<std::string>{"A/B"}));
    EXPECT_TRUE(source.Finished());
}

// Both events fall on frame 2, so a single Poll has to report the press and the release together.
// Held is already false in that frame, so code that looks only at held would miss the tap.
TEST(ScriptedPointerTest, PressAndReleaseInOneFrameIsATap)
{
    const auto result = ReplayScript::Parse(
        R"({"events": [{"frame": 2, "pointer": "down", "screen": [1, 1]},
                       {"frame": 2, "pointer": "up", "screen": [1, 1]}]})",
        "r.json");
    ASSERT_TRUE(result.error.empty());
    // No conversion or click function is passed, as this script has only screen points and no
    // clicks.
    engine::ScriptedPointerSource source(result.script.events);
    source.Poll(0);
    source.Poll(1);
    const engine::PointerState state = source.Poll(2);
    EXPECT_TRUE(state.pressed);
    EXPECT_TRUE(state.released);
    EXPECT_FALSE(state.held);
    EXPECT_FALSE(source.Poll(3).held);
}

} // namespace
