// Fuzz target "stage": stage files (content/stages/*.json), which anyone editing the content may
// get wrong. Whatever the bytes, reading gives either a stage the game can build, every value
// within the limits the format sets, or one error naming the file and the field, never both.

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "game/core/StageFile.h"

namespace {

using PEL::Data::StageBox;
using PEL::Data::StageField;

// Both limits count as inside, so a turn of exactly 360 passes; NaN and the infinities fail.
bool Within(float value, float min, float max) { return std::isfinite(value) && value >= min && value <= max; }

// Ground, obstacles and NG areas share these limits; an empty list passes.
void CheckBoxes(const std::vector<StageBox>& boxes)
{
    for (const StageBox& box : boxes) {
        // Only the centre is bound to the field: an unturned box 40 wide, centred on the side
        // edge, reaches 20 beyond it.
        FUZZ_CHECK(Within(box.position.x, -StageField::kHalfWidth, StageField::kHalfWidth) &&
                       Within(box.position.y, StageField::kBottom, StageField::kTop),
                   "a box's centre is on the stage field");
        // The game scene scales each block by its size, so zero would flatten it and a negative
        // size would mirror it.
        FUZZ_CHECK(Within(box.size.x, 0.05f, 40.0f) && Within(box.size.y, 0.05f, 40.0f), "box sizes are 0.05 to 40");
        FUZZ_CHECK(Within(box.rotation, -360.0f, 360.0f), "turns are -360 to 360 degrees");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The fuzzer's buffer has no closing zero and may hold zeros inside, so the length travels
    // with the view.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PEL::Data::StageParseResult result = PEL::Data::ParseStage(text, "fuzz.json");
    // Comparing the two flags also catches a result with neither a stage nor an error.
    FUZZ_CHECK(result.stage.has_value() == result.error.empty(), "a stage or an error, never both");
    if (!result.stage) {
        // Searching backwards from position 0 can match only there, which makes this a prefix
        // test.
        FUZZ_CHECK(result.error.rfind("fuzz.json: ", 0) == 0, "an error names the file");
        FUZZ_CHECK(result.error.find('\n') == std::string::npos, "an error is one line");
        return 0;
    }
    const PEL::Data::StageData& stage = *result.stage;
    FUZZ_CHECK(stage.file == "fuzz.json" && !stage.name.empty(), "a stage has its file and a name");
    FUZZ_CHECK(Within(stage.start.x, -StageField::kHalfWidth, StageField::kHalfWidth) &&
                   Within(stage.start.y, StageField::kBottom, StageField::kTop),
               "the start point is on the stage field");
    // The second comparison is strict: lava level with the start point fails.
    FUZZ_CHECK(Within(stage.lavaHeight, StageField::kLavaStartHeight, StageField::kTop) &&
                   stage.lavaHeight < stage.start.y,
               "the lava rises from its start to below the start point");
    CheckBoxes(stage.ground);
    CheckBoxes(stage.obstacles);
    CheckBoxes(stage.ngAreas);
    const PEL::Data::StageDrawer& drawer = stage.drawer;
    // An unset field passes; a set one must match a name exactly, case included.
    if (drawer.lineType) {
        FUZZ_CHECK(*drawer.lineType == "Line2D" || *drawer.lineType == "Circle3D" || *drawer.lineType == "Square3D",
                   "a line type the drawer has");
    }
    FUZZ_CHECK(!drawer.radius || Within(*drawer.radius, 0.02f, 2.0f), "a radius from 0.02 to 2");
    FUZZ_CHECK(!drawer.angleSegments || (*drawer.angleSegments >= 3 && *drawer.angleSegments <= 64),
               "3 to 64 vertices a ring");
    // An unset line type equals no string, so it needs no test of its own. Square3D with 8
    // segments fails; with none given it passes.
    FUZZ_CHECK(!(drawer.lineType == "Square3D" && drawer.angleSegments && *drawer.angleSegments != 4),
               "a square line's rings have four vertices");
    return 0;
}
