/*
 * Reads a replay from JSON and turns it into one flat list of input events ordered by frame. Load
 * fetches the text and hands it to Parse, which checks the root fields first and then each event
 * in file order, stopping at the first problem. A click or pointer entry becomes one event, while
 * a stroke of n points becomes n + 1. Failures come back as text in the result with an empty
 * script, so a caller has to look at the error before using the script.
 */
#include "engine/input/ReplayScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace engine {
namespace {

using Json = nlohmann::json;

/// Largest frame number a replay may name: an hour of 60 frames a second is plenty.
constexpr std::int64_t kMaxFrame = 60LL * 60 * 60;

// Writes to the output only when both coordinates pass, so a failed read leaves the caller's point
// as it was.
bool ReadPoint(const Json& value, glm::vec2& out)
{
    // The array and size tests come first because the indexing after them relies on two elements
    // being there.
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        return false;
    }
    const double x = value[0].get<double>();
    const double y = value[1].get<double>();
    // Points are single precision: a finite double beyond the float range is no point either.
    constexpr double kLargest = std::numeric_limits<float>::max();
    // Checked while still double, since converting a value outside the float range is undefined:
    // 1e38 passes and 1e39 is refused.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kLargest || std::fabs(y) > kLargest) {
        return false;
    }
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

} // namespace

ReplayScript::ParseResult ReplayScript::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ParseResult result;
        result.error = path + ": cannot be read";
        return result;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Parse(buffer.str(), path);
}

ReplayScript::ParseResult ReplayScript::Parse(const std::string& text, const std::string& source)
{
    ParseResult result;
    // Each failure goes through here: it resets the script, so events already read from earlier
    // entries are not handed out beside the error.
    auto fail = [&](const std::string& field, const std::string& problem) {
        result.error = source + ": " + field + ": " + problem;
        result.script = {};
        return result;
    };

    // The last argument turns exceptions off, so malformed text gives a discarded value that is
    // tested next.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        return fail("(file)", "not valid JSON");
    }
    if (!root.is_object()) {
        return fail("(file)", "must be a JSON object");
    }
    ReplayScript& script = result.script;

    if (root.contains("stage")) {
        const Json& stage = root["stage"];
        // The type test must come first, as reading a number out of a string or object would
        // throw. A value written as 3.0 is a floating-point number to the JSON library and is
        // refused. The upper limit also keeps the later conversion to int lossless.
        if (!stage.is_number_integer() || stage.get<std::int64_t>() < 1 || stage.get<std::int64_t>() > 1000000) {
            return fail("stage", "must be a whole number from 1");
        }
        script.stage = stage.get<int>();
    }
    for (const char* key : {"settings", "drawer"}) {
        if (root.contains(key)) {
            // Only the outer shape is checked here; the fields inside are copied as they stand.
            if (!root[key].is_object()) {
                return fail(key, "must be an object of field names and values");
            }
            (std::string(key) == "settings" ? script.settings : script.drawer) = root[key];
        }
    }
    if (!root.contains("events")) {
        // A replay without events is valid and can carry just the starting values read above.
        return result;
    }
    const Json& events = root["events"];
    if (!events.is_array()) {
        return fail("events", "must be an array");
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::string field = "events[" + std::to_string(i) + "]";
        const Json& event = events[i];
        if (!event.is_object()) {
            return fail(field, "must be an object");
        }
        // The order of the tests matters: the key must exist before the const lookup, and must
        // hold an integer before its range is read.
        if (!event.contains("frame") || !event["frame"].is_number_integer() || event["frame"].get<std::int64_t>() < 0 ||
            event["frame"].get<std::int64_t>() > kMaxFrame) {
            return fail(field + ".frame", "must be a whole number of frames from 0 to " + std::to_string(kMaxFrame));
        }
        const std::int64_t frame = event["frame"].get<std::int64_t>();
        // Counts the action keys present, so an entry with none gives 0, one with both a pointer
        // and a click gives 2, and both are refused.
        const int actions = static_cast<int>(event.contains("pointer")) + static_cast<int>(event.contains("stroke")) +
                            static_cast<int>(event.contains("click"));
        if (actions != 1) {
            return fail(field, "needs exactly one of \"pointer\", \"stroke\" or \"click\"");
        }

        if (event.contains("click")) {
            if (!event["click"].is_string() || event["click"].get<std::string>().empty()) {
                return fail(field + ".click", "must be the path of a UI object");
            }
            ReplayEvent click;
            click.frame = frame;
            click.kind = ReplayEvent::Kind::Click;
            click.path = event["click"].get<std::string>();
            script.events.push_back(std::move(click));
            continue;
        }

        if (event.contains("pointer")) {
            ReplayEvent pointer;
            pointer.frame = frame;
            const Json& action = event["pointer"];
            // An action that is not a string becomes an empty name, which matches no branch below
            // and ends in the same error as an unknown word.
            const std::string name = action.is_string() ? action.get<std::string>() : std::string{};
            if (name == "down") {
                pointer.kind = ReplayEvent::Kind::PointerDown;
            } else if (name == "held") {
                pointer.kind = ReplayEvent::Kind::PointerHeld;
            } else if (name == "up") {
                pointer.kind = ReplayEvent::Kind::PointerUp;
            } else {
                return fail(field + ".pointer", "must be \"down\", \"held\" or \"up\"");
            }
            const bool hasWorld = event.contains("world");
            const bool hasScreen = event.contains("screen");
            // Equal flags mean that both keys are present or both are missing; past this test, one
            // flag is enough to pick the key.
            if (hasWorld == hasScreen) {
                return fail(field, "needs exactly one of \"world\" or \"screen\"");
            }
            pointer.world = hasWorld;
            if (!ReadPoint(event[hasWorld ? "world" : "screen"], pointer.point)) {
                return fail(field + (hasWorld ? ".world" : ".screen"), "must be [x, y] with finite numbers");
            }
            script.events.push_back(pointer);
            continue;
        }

        // The count above leaves stroke as the only action possible here, so the key is known to
        // exist.
        const Json& stroke = event["stroke"];
        if (!stroke.is_array() || stroke.empty()) {
            return fail(field + ".stroke", "must be a non-empty array of [x, y] world points");
        }
        std::int64_t framesPerPoint = 1;
        if (event.contains("framesPerPoint")) {
            const Json& fpp = event["framesPerPoint"];
            if (!fpp.is_number_integer() || fpp.get<std::int64_t>() < 1 || fpp.get<std::int64_t>() > 600) {
                return fail(field + ".framesPerPoint", "must be a whole number from 1 to 600");
            }
            framesPerPoint = fpp.get<std::int64_t>();
        }
        // The release falls one interval after the last point. Three points from frame 10 at 5
        // frames per point play at 10, 15 and 20, with the release at 25. It is the latest frame
        // of the stroke, so checking it alone keeps all the points within the limit.
        const std::int64_t lastFrame = frame + framesPerPoint * static_cast<std::int64_t>(stroke.size());
        if (lastFrame > kMaxFrame) {
            return fail(field + ".stroke", "ends after frame " + std::to_string(kMaxFrame));
        }
        for (std::size_t p = 0; p < stroke.size(); ++p) {
            ReplayEvent point;
            point.world = true;
            if (!ReadPoint(stroke[p], point.point)) {
                return fail(field + ".stroke[" + std::to_string(p) + "]", "must be [x, y] with finite numbers");
            }
            point.frame = frame + framesPerPoint * static_cast<std::int64_t>(p);
            point.kind = p == 0 ? ReplayEvent::Kind::PointerDown : ReplayEvent::Kind::PointerHeld;
            script.events.push_back(point);
        }
        // Copying the newest event gives the release the last point's position and its world flag.
        // This needs at least one point to have been added, which the empty test above ensures.
        ReplayEvent release = script.events.back();
        release.kind = ReplayEvent::Kind::PointerUp;
        release.frame = lastFrame;
        script.events.push_back(release);
    }
    // Strokes may overlap or be listed out of order, while playback walks the list once from the
    // front. Stability matters when one stroke releases on the frame where the next begins: listed
    // in that order, the release still plays before the new press.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ReplayEvent& a, const ReplayEvent& b) { return a.frame < b.frame; });
    return result;
}

} // namespace engine
