#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Application.h"
#include "engine/loop/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiGroup.h"
#include "game/core/GameSettings.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

/// Whole runs of the game scene, headless, each in a folder of its own.
class GameRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Core::GameSettings::Reset();
        folder = test::ProcessTempDir() /
                 ("pelorin-gamerun-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        Core::GameSettings::Reset();
        fs::remove_all(folder);
    }

    app::Options Game(const std::string& run, std::int64_t frames)
    {
        app::Options options;
        options.mode = app::RunMode::Headless;
        options.scene = "Game";
        options.dataDir = (folder / (run + "-data")).string();
        options.frames = frames;
        options.eventsFile = (folder / (run + "-events.jsonl")).string();
        options.dumpFile = (folder / (run + "-dump.json")).string();
        return options;
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path path = folder / name;
        std::ofstream(path) << text;
        return path.string();
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::vector<nlohmann::json> Lines(const std::string& path, const std::string& type)
    {
        std::vector<nlohmann::json> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            nlohmann::json event = nlohmann::json::parse(line);
            if (event["type"] == type) {
                lines.push_back(event);
            }
        }
        return lines;
    }
    /// The "value" of each line, in order.
    static std::vector<std::string> Values(const std::vector<nlohmann::json>& lines)
    {
        std::vector<std::string> values;
        for (const auto& line : lines) {
            values.push_back(line["value"]);
        }
        return values;
    }
    /// Active flag of each stage object in the dump, by name.
    static std::map<std::string, bool> StagesActive(const std::string& dumpFile)
    {
        std::map<std::string, bool> active;
        const nlohmann::json dump = nlohmann::json::parse(Read(dumpFile));
        for (const auto& scene : dump["scenes"]) {
            for (const auto& object : scene["objects"]) {
                const std::string path = object["path"];
                if (path.rfind("Stages/", 0) == 0 && path.find('/', 7) == std::string::npos) {
                    active[object["name"]] = object["activeSelf"];
                }
            }
        }
        return active;
    }

    test::LogCapture mute;
    fs::path folder;
};

TEST_F(GameRunTest, ReplayStageIsShownAndThePhaseLinesAreWritten)
{
    app::Options options = Game("a", 30);
    options.replayFile = Write("r.json", R"({"stage": 3, "settings": {"MagmaSpeed": 2.5}, "events": []})");
    ASSERT_EQ(app::Application(options).Run(), 0);

    const auto phases = Lines(options.eventsFile, "phase");
    ASSERT_FALSE(phases.empty());
    EXPECT_EQ(phases[0]["value"], "Draw");
    EXPECT_EQ(phases[0]["frame"], 0);
    const auto stages = StagesActive(options.dumpFile);
    EXPECT_GE(stages.size(), 12u);
    for (const auto& [name, active] : stages) {
        EXPECT_EQ(active, name == "Stage03") << name;
    }
    EXPECT_FLOAT_EQ(Core::GameSettings::MagmaSpeed, 2.5f);
}

// A first start on a fresh data folder is an ordinary start: stage 1, and not one warning or
// error in the log (a wrong default of a stored value shows up here as a "corrected" value).
TEST_F(GameRunTest, AFreshStartShowsStageOneAndLogsNoWarning)
{
    const app::Options options = Game("fresh", 120);
    ASSERT_EQ(app::Application(options).Run(), 0);
    for (const auto& line : Lines(options.eventsFile, "log")) {
        EXPECT_NE(line["level"], "warning") << line.dump();
        EXPECT_NE(line["level"], "error") << line.dump();
    }
    const auto stages = StagesActive(options.dumpFile);
    ASSERT_FALSE(stages.empty());
    for (const auto& [name, active] : stages) {
        EXPECT_EQ(active, name == "Stage01") << name;
    }
}

TEST_F(GameRunTest, BadReplaySettingStopsTheRunWithItsReason)
{
    app::Options options = Game("b", 5);
    options.replayFile = Write("r.json", R"({"settings": {"Jump": "yes"}, "events": []})");
    EXPECT_EQ(app::Application(options).Run(), 2);
}

TEST_F(GameRunTest, SameRunTwiceGivesTheSameDump)
{
    // A stroke, a drawn body falling onto the ground, the character falling into the lava, its
    // puppet and the smoke: everything that moves is in the dump.
    const std::string replay = (fs::path(PELORIN_SOURCE_DIR) / "content" / "replays" / "11-lose.json").string();
    app::Options first = Game("one", 240);
    first.replayFile = replay;
    app::Options second = Game("two", 240);
    second.replayFile = replay;
    ASSERT_EQ(app::Application(first).Run(), 0);
    ASSERT_EQ(app::Application(second).Run(), 0);
    EXPECT_EQ(Read(first.dumpFile), Read(second.dumpFile));
}

} // namespace

namespace {

/// The result screens' buttons, clicked as a player would: the clear screen's "Next" stores the
/// next stage and reloads, the failed screen's "Retry" reloads the same stage.
TEST_F(GameRunTest, ResultButtonsGoToTheNextStageOrPlayTheSameAgain)
{
    struct Case {
        const char* replay;
        const char* button;
        const char* shown;
    };
    for (const Case c : {Case{"02-clear", "Overlays/Clear/NextButton", "Stage03"},
                         Case{"02-lose", "Overlays/Failed/RetryButton", "Stage02"}}) {
        SCOPED_TRACE(c.replay);
        nlohmann::json replay = nlohmann::json::parse(
            Read((fs::path(PELORIN_SOURCE_DIR) / "content" / "replays" / (std::string(c.replay) + ".json")).string()));
        // Well after the result screen has popped in.
        replay["events"].push_back({{"frame", 700}, {"click", c.button}});
        app::Options options = Game(c.replay, 720);
        options.replayFile = Write(std::string(c.replay) + ".json", replay.dump());
        ASSERT_EQ(app::Application(options).Run(), 0);

        const auto scenes = Lines(options.eventsFile, "scene");
        ASSERT_EQ(scenes.size(), 2u);  // the first load and the reload
        EXPECT_EQ(scenes[1]["value"], "Game");
        const auto phases = Lines(options.eventsFile, "phase");
        ASSERT_FALSE(phases.empty());
        EXPECT_EQ(phases.back()["value"], "Draw");
        for (const auto& [name, active] : StagesActive(options.dumpFile)) {
            EXPECT_EQ(active, name == c.shown) << name;
        }
    }
}

} // namespace

namespace {

/// Jump mode through the whole game: play, the jump and the lava begin with the stage, the stroke
/// drawn while the character is in the air catches it, and the stroke's release changes nothing.
TEST_F(GameRunTest, JumpModeStartsPlayAtOnceAndTheStrokeCatchesTheCharacter)
{
    nlohmann::json replay = nlohmann::json::parse(
        Read((fs::path(PELORIN_SOURCE_DIR) / "content" / "replays" / "02-clear.json").string()));
    replay["settings"] = {{"Jump", true}};
    app::Options options = Game("jump", 600);
    options.replayFile = Write("jump.json", replay.dump());
    ASSERT_EQ(app::Application(options).Run(), 0);

    const auto phases = Lines(options.eventsFile, "phase");
    ASSERT_EQ(Values(phases), (std::vector<std::string>{"Draw", "Playing", "GameClear", "ShowResult"}));
    // Playing one frame after the character's first frame, long before the stroke (frame 20 on).
    EXPECT_LE(phases[1]["frame"].get<int>(), 2);
    EXPECT_NEAR(phases[2]["time"].get<double>() - phases[1]["time"].get<double>(), 7.0, 1e-9);
}

} // namespace

namespace {

/// The settings screen over the game: while its panel is up a stroke draws nothing and the game's
/// time stands still; once it is closed the same stroke starts play and the clear comes 7 s of
/// game time later, the time the panel was up not counted.
TEST_F(GameRunTest, SettingsPanelHoldsTheStrokeAndTheClock)
{
    nlohmann::json replay = nlohmann::json::parse(
        Read((fs::path(PELORIN_SOURCE_DIR) / "content" / "replays" / "02-clear.json").string()));
    nlohmann::json stroke = replay["events"][0];
    ASSERT_TRUE(stroke.contains("stroke"));
    auto at = [](nlohmann::json event, int frame) {
        event["frame"] = frame;
        return event;
    };
    replay["events"] = nlohmann::json::array({
        {{"frame", 5}, {"click", "SettingsCanvas/SettingsButton"}},
        at(stroke, 10),
        {{"frame", 100}, {"click", "SettingsCanvas/SettingsPanel/Close"}},
        at(stroke, 110),
        {{"frame", 200}, {"click", "SettingsCanvas/SettingsButton"}},
        {{"frame", 800}, {"click", "SettingsCanvas/SettingsPanel/Close"}},
    });
    app::Options options = Game("settings", 1400);
    options.replayFile = Write("settings.json", replay.dump());
    ASSERT_EQ(app::Application(options).Run(), 0);

    const auto phases = Lines(options.eventsFile, "phase");
    ASSERT_EQ(Values(phases), (std::vector<std::string>{"Draw", "Playing", "GameClear", "ShowResult"}));
    EXPECT_GT(phases[1]["frame"].get<int>(), 110);  // the first stroke, under the panel, drew nothing
    EXPECT_GT(phases[2]["frame"].get<int>(), 800);  // no clear while the panel was up
    EXPECT_NEAR(phases[2]["time"].get<double>() - phases[1]["time"].get<double>(), 7.0, 1e-9);
}

} // namespace

namespace {

/// A run that reaches the game scene checks the stage folder first: a bad stage file or a folder
/// without stages stops it with status 2 and names the file and the field; good stages play.
TEST_F(GameRunTest, StageFolderIsCheckedBeforeTheRunStarts)
{
    const std::string good =
        Read((fs::path(PELORIN_SOURCE_DIR) / "content" / "stages" / "01-catch.json").string());
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        const char* scene;
        int status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"good", {{"01-a.json", good}}, "Game", 0, ""},
        {"bad", {{"01-a.json", good}, {"02-b.json", R"({"name": "B", "start": [0, 5], "lavaHeight": 1, "ground": [{"position": [0, 0]}]})"}},
         "Game", 2, "02-b.json: ground[0].size: is missing"},
        {"bad-from-boot", {{"01-a.json", "{ not json"}}, "", 2, "01-a.json"},
        {"empty", {}, "Game", 2, "no stage file in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path stages = folder / (std::string(c.name) + "-stages");
        fs::create_directories(stages);
        for (const auto& [file, text] : c.files) {
            std::ofstream(stages / file) << text;
        }
        app::Options options = Game(c.name, 30);
        options.scene = c.scene;
        options.stagesDir = stages.string();
        ::testing::internal::CaptureStderr();
        const int status = app::Application(options).Run();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

} // namespace

namespace {

/// What the player is told, as a run of the game scene shows it at a chosen frame: the stage's
/// title while drawing, the time left while playing, the hint (and the zone's flash) for a
/// refused press or a second stroke.
TEST_F(GameRunTest, TheHudTellsTheStageTheTimeLeftAndWhyAStrokeIsRefused)
{
    struct Case {
        const char* name;
        const char* replay;
        /// Extra pointer events; the frame the screen is read at.
        nlohmann::json events;
        std::int64_t frame;
        const char* title;  // "" while it is hidden
        bool countdown;
        const char* hint;  // "" while it is hidden
        bool flashing;
    };
    const Case cases[] = {
        {"drawing", "05-lose", nlohmann::json::array(), 10, "STAGE 5 - No Drawing Zone", false, "", false},
        {"a press on the striped zone", "05-lose",
         {{{"frame", 5}, {"pointer", "down"}, {"world", {0.0, 4.4}}}, {{"frame", 7}, {"pointer", "up"}, {"world", {0.0, 4.4}}}},
         9, "STAGE 5 - No Drawing Zone", false, "No drawing on the striped zone", true},
        {"playing", "02-clear", nlohmann::json::array(), 200, "", true, "", false},
        {"a second stroke", "02-clear",
         {{{"frame", 190}, {"pointer", "down"}, {"world", {3.0, 9.0}}}, {{"frame", 192}, {"pointer", "up"}, {"world", {3.0, 9.0}}}},
         195, "", true, "One line per stage", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json replay = nlohmann::json::parse(
            Read((fs::path(PELORIN_SOURCE_DIR) / "content" / "replays" / (std::string(c.replay) + ".json")).string()));
        for (const nlohmann::json& event : c.events) {
            replay["events"].push_back(event);
        }
        app::Options options = Game(c.name, c.frame);
        options.replayFile = Write(std::string(c.name) + ".json", replay.dump());
        app::Application application(options);
        struct Seen {
            std::string title, seconds, hint, zone;
            float titleAlpha = -1.0f, countdownAlpha = -1.0f, hintAlpha = -1.0f;
        } seen;
        application.SetFrameObserver([&seen](engine::Engine& engine) {
            const engine::SceneManager& scenes = engine.Scenes();
            auto alpha = [&](const char* path) {
                const engine::GameObject* object = scenes.FindObject(path);
                const auto* group = object ? object->GetComponent<engine::UiGroup>() : nullptr;
                return group ? group->Alpha() : -1.0f;
            };
            auto text = [&](const char* path) {
                const engine::GameObject* object = scenes.FindObject(path);
                const auto* label = object ? object->GetComponent<engine::Label>() : nullptr;
                return label ? label->Text() : std::string();
            };
            seen.titleAlpha = alpha("Hud/StageTitle");
            seen.countdownAlpha = alpha("Hud/Countdown");
            seen.hintAlpha = alpha("Hud/RefusalHint");
            seen.title = text("Hud/StageTitle/Text");
            seen.seconds = text("Hud/Countdown/Seconds");
            seen.hint = text("Hud/RefusalHint/Band/Text");
            const engine::GameObject* zone = scenes.FindObject("Stages/Stage05/NgArea0");
            const auto* renderer = zone ? zone->GetComponent<engine::MeshRenderer>() : nullptr;
            seen.zone = renderer && renderer->GetMaterial() ? renderer->GetMaterial()->name : std::string();
        });
        ASSERT_EQ(application.Run(), 0);

        EXPECT_EQ(seen.titleAlpha > 0.0f ? seen.title : std::string(), c.title);
        EXPECT_EQ(seen.countdownAlpha > 0.0f, c.countdown);
        if (c.countdown) {
            // Counting down from 7 s: play began a little after frame 20.
            const double left = std::stod(seen.seconds);
            EXPECT_GT(left, 3.0);
            EXPECT_LT(left, 7.0);
        }
        EXPECT_EQ(seen.hintAlpha > 0.0f ? seen.hint : std::string(), c.hint);
        EXPECT_EQ(seen.zone.ends_with("Flash"), c.flashing) << seen.zone;
    }
}

} // namespace
