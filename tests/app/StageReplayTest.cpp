#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>

#include <nlohmann/json.hpp>

#include "app/Application.h"
#include "game/core/GameSettings.h"
#include "game/core/StageFile.h"
#include "tests/app/ShippedReplays.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using shipped::ReplayCase;
using shipped::ShippedReplays;

/// Every shipped stage comes with two replays, content/replays/NN-clear.json and NN-lose.json:
/// one stroke that saves the character and one that does not. Each is played headless through the
/// whole game and must end the way its name says.

class StageReplayTest : public ::testing::TestWithParam<ReplayCase> {
protected:
    void SetUp() override { Core::GameSettings::Reset(); }
    void TearDown() override { Core::GameSettings::Reset(); }

    test::LogCapture mute;
    test::TempFolder folder{"stage-replay"};
};

TEST_P(StageReplayTest, EndsAsItsNameSays)
{
    const ReplayCase c = GetParam();
    char name[32];
    std::snprintf(name, sizeof name, "%02d-%s", c.stage, c.clear ? "clear" : "lose");
    const fs::path replay = fs::path(PELORIN_SOURCE_DIR) / "content" / "replays" / (std::string(name) + ".json");
    ASSERT_TRUE(fs::exists(replay)) << "stage " << c.stage << " has no replay " << replay;

    app::Options options;
    options.mode = app::RunMode::Headless;
    options.scene = "Game";
    options.dataDir = (folder / "data").string();
    options.replayFile = replay.string();
    options.eventsFile = (folder / "events.jsonl").string();
    options.frames = 12 * 60;
    ASSERT_EQ(app::Application(options).Run(), 0);

    std::vector<std::string> phases;
    std::vector<nlohmann::json> lines;
    std::ifstream in(options.eventsFile);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json event = nlohmann::json::parse(line);
        if (event["type"] == "phase") {
            phases.push_back(event["value"]);
            lines.push_back(event);
        }
    }
    const std::vector<std::string> expected =
        c.clear ? std::vector<std::string>{"Draw", "Playing", "GameClear", "ShowResult"}
                : std::vector<std::string>{"Draw", "Playing", "GameOver", "ShowResultGameOver"};
    ASSERT_EQ(phases, expected);

    // The stage loop's timeline as the events file shows it.
    const double playing = lines[1]["time"];
    const double ended = lines[2]["time"];
    const double result = lines[3]["time"];
    if (c.clear) {
        EXPECT_NEAR(ended - playing, 7.0, 1e-9);  // cleared exactly 7 s of game time after play began
        EXPECT_EQ(lines[3]["frame"].get<int>(), lines[2]["frame"].get<int>() + 1);  // the result one frame later
    } else {
        EXPECT_LT(ended - playing, 7.0);
        EXPECT_NEAR(result - ended, 3.0, 1e-9);  // the failed screen 3 s after the loss
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, StageReplayTest, ::testing::ValuesIn(ShippedReplays()),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) {
                             return "Stage" + std::to_string(info.param.stage) + (info.param.clear ? "Clear" : "Lose");
                         });

} // namespace
