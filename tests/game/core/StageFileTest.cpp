/*
 * Checks how stage files are parsed and how a folder of them becomes a stage list. Parsing gives
 * either a stage or an error that starts with the file name and the path of the bad field. Loading
 * a folder keeps the good stages and collects the errors, so one bad file does not stop the
 * others. The last tests write files into a temporary stages folder, and one of them starts the
 * game scene on it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "game/core/StageFile.h"
#include "tests/game/GameSceneFixture.h"

namespace {

using PEL::Data::LoadStageFolder;
using PEL::Data::ParseStage;

// A complete stage without angleSegments in its drawer part, so the reading test also covers a
// field that is left out. The folder test reuses the text under a second name.
constexpr const char* kGood = R"({"name": "Good", "start": [0, 5], "lavaHeight": 1,
  "ground": [{"position": [-3, 0], "size": [2, 3], "rotation": 10}],
  "obstacles": [{"position": [0, -2], "size": [1, 1]}],
  "ngAreas": [{"position": [0, 1], "size": [4, 1]}],
  "drawer": {"lineType": "Square3D", "radius": 0.3, "useCollider": true, "useRigidbody": false}})";

TEST(StageFileTest, ReadsEveryField)
{
    const PEL::Data::StageParseResult parsed = ParseStage(kGood, "good.json");
    // An assertion that ends the test, since the next line dereferences the stage.
    ASSERT_TRUE(parsed.stage) << parsed.error;
    const PEL::Data::StageData& stage = *parsed.stage;
    EXPECT_EQ(stage.name, "Good");
    EXPECT_EQ(stage.file, "good.json");
    EXPECT_EQ(stage.start, glm::vec2(0.0f, 5.0f));
    EXPECT_FLOAT_EQ(stage.lavaHeight, 1.0f);
    ASSERT_EQ(stage.ground.size(), 1u);
    EXPECT_EQ(stage.ground[0].size, glm::vec2(2.0f, 3.0f));
    EXPECT_FLOAT_EQ(stage.ground[0].rotation, 10.0f);
    EXPECT_EQ(stage.obstacles.size(), 1u);
    EXPECT_EQ(stage.ngAreas.size(), 1u);
    EXPECT_EQ(stage.drawer.lineType, "Square3D");
    EXPECT_EQ(stage.drawer.radius, 0.3f);
    EXPECT_EQ(stage.drawer.useRigidbody, false);
    EXPECT_FALSE(stage.drawer.angleSegments);
}

TEST(StageFileTest, BadStagesNameTheFileAndTheField)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Most texts break one rule each, and list items are named by index, as in ground[0].size[1].
    // Some values are in range but clash with another field: lava at 6 is above the start at 5,
    // and 8 angle segments are within 3 to 64 but a Square3D line needs 4. The start at -5 with
    // lava at 0 breaks two rules, and the range error is the one reported. In the last case JSON
    // turns the escapes into real control characters, which the error must print as escapes again.
    const Case cases[] = {
        {"{", "s.json: is not valid JSON"},
        {"[1]", "s.json: must be a JSON object"},
        {R"({"start": [0, 5], "lavaHeight": 1})", "s.json: name: is missing"},
        {R"({"name": "", "start": [0, 5], "lavaHeight": 1})", "s.json: name: must be a text"},
        {R"({"name": "a", "lavaHeight": 1})", "s.json: start: is missing"},
        {R"({"name": "a", "start": [0], "lavaHeight": 1})", "s.json: start: must be [x, y]"},
        {R"({"name": "a", "start": [0, 50], "lavaHeight": 1})", "s.json: start[1]: must be a number from -3.6 to 15.6"},
        {R"({"name": "a", "start": [0, 5], "lavaHeight": "low"})", "s.json: lavaHeight: must be a number"},
        {R"({"name": "a", "start": [0, 5], "lavaHeight": -30})", "s.json: lavaHeight: must be a number from -2.8"},
        {R"({"name": "a", "start": [0, 5], "lavaHeight": 6})", "s.json: lavaHeight: must be below the start point"},
        {R"({"name": "a", "start": [0, -5], "lavaHeight": 0})", "s.json: start[1]: must be a number from -3.6 to 15.6"},
        {R"({"name": "a", "start": [0, 5], "lavaHeight": 1, "lava": 1})", "s.json: lava: unknown field"},
        {R"({"name": "a", "start": [0, 5], "lavaHeight": 1, "ground": {}})", "s.json: ground: must be a list"},
        {R"({"name": "a", "start": [0, 5], "lavaHeight": 1, "ground": [{"size": [1, 1]}]})",
         "s.json: ground[0].position: is missing"},
        {R"({"name": "a", "start": [0, 5], "lavaHeight": 1, "ground": [{"position": [0, 0], "size": [1, 0]}]})",
         "s.json: ground[0].size[1]: must be a number from 0.05"},
        {R"({"name": "a", "start": [0, 5], "lavaHeight": 1, "ngAreas": [{"position": [0, 0], "size": [1, 1], "rot": 3}]})",
         "s.json: ngAreas[0].rot: unknown field"},
        {R"({"name": "a", "start": [0, 5], "lavaHeight": 1, "obstacles": [{"position": [0, 0], "size": [1, 1], "rotation": 1e9}]})",
         "s.json: obstacles[0].rotation: must be a number from -360 to 360"},
        {R"({"name": "a", "start": [0, 5], "lavaHeight": 1, "drawer": {"lineType": "Tube"}})",
         "s.json: drawer.lineType: must be \"Line2D\", \"Circle3D\" or \"Square3D\""},
        {R"({"name": "a", "start": [0, 5], "lavaHeight": 1, "drawer": {"radius": -1}})", "s.json: drawer.radius: must be"},
        {R"({"name": "a", "start": [0, 5], "lavaHeight": 1, "drawer": {"angleSegments": 2.5}})",
         "s.json: drawer.angleSegments: must be a whole number from 3 to 64"},
        {R"({"name": "a", "start": [0, 5], "lavaHeight": 1, "drawer": {"lineType": "Square3D", "angleSegments": 8}})",
         "s.json: drawer.angleSegments: must be 4 for a Square3D line"},
        {R"({"name": "a", "start": [0, 5], "lavaHeight": 1, "drawer": {"useCollider": 1}})",
         "s.json: drawer.useCollider: must be true or false"},
        {R"({"name": "a", "start": [0, 5], "lavaHeight": 1, "drawer": {"reset": true}})", "s.json: drawer.reset: unknown field"},
        // A field name with control characters keeps the error on one line.
        {R"({"name": "a", "start": [0, 5], "lavaHeight": 1, "drawer": {"angle\nSeg\tments\u0001\u007f": 8}})",
         "s.json: drawer.angle\\nSeg\\tments\\u0001\\u007f: unknown field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PEL::Data::StageParseResult parsed = ParseStage(c.text, "s.json");
        EXPECT_FALSE(parsed.stage);
        // Only the beginning is compared, so an expected text may stop before the end of the
        // message.
        EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
    }
}

TEST(StageFileTest, ShippedStagesAreAllGoodAndDifferent)
{
    const PEL::Data::StageList list = LoadStageFolder(PEL::Data::DefaultStageFolder());
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(list.errors.empty()) << list.errors.front();
    EXPECT_GE(list.stages.size(), 12u);
    std::set<std::string> names;
    std::set<std::string> layouts;
    for (const PEL::Data::StageData& stage : list.stages) {
        names.insert(stage.name);
        // The layout is written out as text so that a set can find duplicates. Box rotation, name
        // and drawer are not part of it, so two stages that differ only in those count as the same
        // layout and fail the test.
        std::string layout = std::to_string(stage.start.x) + "," + std::to_string(stage.start.y) + "," +
                             std::to_string(stage.lavaHeight);
        for (const auto* boxes : {&stage.ground, &stage.obstacles, &stage.ngAreas}) {
            // The separator keeps the three lists apart; without it a box moved from ground to
            // obstacles would give the same text.
            layout += "|";
            for (const PEL::Data::StageBox& box : *boxes) {
                layout += std::to_string(box.position.x) + "," + std::to_string(box.position.y) + "," +
                          std::to_string(box.size.x) + "," + std::to_string(box.size.y) + ";";
            }
        }
        layouts.insert(layout);
    }
    EXPECT_EQ(names.size(), list.stages.size());
    EXPECT_EQ(layouts.size(), list.stages.size());
}

class StageFolderTest : public test::GameSceneFixture {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(folder / "stages");
        const std::filesystem::path path = folder / "stages" / name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when the path is returned.
        std::ofstream(path) << text;
        return path;
    }
};

// The files are written out of order and must come back ordered by file name: 00, then 02, with 01
// dropped for its missing size. The text file is passed over without an error, which is why
// exactly one error is expected.
TEST_F(StageFolderTest, BadFileIsSkippedAndTheGameGoesOnWithTheOthers)
{
    std::string second = kGood;
    // Replaces the four letters of the first "Good", which is the value of the name field, so that
    // the two valid stages can be told apart in the list.
    second.replace(second.find("Good"), 4, "Second");
    Write("02-second.json", second);
    const auto bad = Write("01-bad.json", R"({"name": "Bad", "start": [0, 5], "lavaHeight": 1, "ground": [{"position": [0, 0]}]})");
    Write("00-first.json", kGood);
    Write("notes.txt", "not a stage");

    const PEL::Data::StageList list = LoadStageFolder(folder / "stages");
    ASSERT_EQ(list.stages.size(), 2u);
    EXPECT_EQ(list.stages[0].name, "Good");
    EXPECT_EQ(list.stages[1].name, "Second");
    ASSERT_EQ(list.errors.size(), 1u);
    EXPECT_EQ(list.errors[0], bad.string() + ": ground[0].size: is missing");

    const std::filesystem::path stages = folder / "stages";
    // The loader captures the path by value, so it does not depend on this local variable when the
    // scene calls it.
    game::RegisterGameScene(context.Scenes(), [stages] { return LoadStageFolder(stages); });
    context.Scenes().LoadSceneNow(game::kGameSceneName);
    // The scene logs the same error text the loader returned, with a prefix, and still opens on
    // its first stage in the Draw phase.
    EXPECT_TRUE(logs.Contains("Stage skipped: " + bad.string() + ": ground[0].size: is missing"));
    EXPECT_EQ(ActiveStages(), std::vector<std::string>{"Stage01"});
    EXPECT_EQ(Phase(), PEL::Definition::PelorinGamePhase::Draw);
    context.Step(5);
}

TEST_F(StageFolderTest, MissingFolderIsOneError)
{
    // A folder that does not exist is reported like a bad file, through the error list; the call
    // returns normally with no stages.
    const PEL::Data::StageList list = LoadStageFolder(folder / "nowhere");
    EXPECT_TRUE(list.stages.empty());
    ASSERT_EQ(list.errors.size(), 1u);
    EXPECT_NE(list.errors[0].find("the stage folder is missing"), std::string::npos);
}

} // namespace
