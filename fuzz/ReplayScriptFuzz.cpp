// Fuzz target "replay": replay files (--replay) as anyone could write them. Whatever the bytes,
// reading gives either a script the run can play or an error that names the file, never both.

#include <cmath>
#include <string>

#include "engine/input/ReplayScript.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const engine::ReplayScript::ParseResult result = engine::ReplayScript::Parse(text, "fuzz.json");
    const engine::ReplayScript& script = result.script;
    if (!result.error.empty()) {
        FUZZ_CHECK(result.error.rfind("fuzz.json: ", 0) == 0, "an error names the file");
        FUZZ_CHECK(script.events.empty() && !script.stage, "a refused file gives no script");
        return 0;
    }
    FUZZ_CHECK(!script.stage || *script.stage >= 1, "a stage number is 1-based");
    FUZZ_CHECK(script.settings.is_object() && script.drawer.is_object(), "settings and drawer are objects");
    std::int64_t previous = 0;
    for (const engine::ReplayEvent& event : script.events) {
        FUZZ_CHECK(event.frame >= previous, "events are sorted by frame");
        previous = event.frame;
        if (event.kind == engine::ReplayEvent::Kind::Click) {
            FUZZ_CHECK(!event.path.empty(), "a click names an object");
        } else {
            FUZZ_CHECK(std::isfinite(event.point.x) && std::isfinite(event.point.y), "pointer points are finite");
        }
    }
    return 0;
}
