/*
 * Opens an EventsFile on a temporary path, drives a small scene context and reads the file back as
 * one JSON object a line. The stamp callback reads the context's clock when an event is written,
 * so the test can tell which frame each line belongs to. Close comes before reading, so the lines
 * are complete on disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/platform/EventsFile.h"
#include "engine/platform/Log.h"
#include "tests/support/TestSupport.h"

namespace {

std::vector<nlohmann::json> ReadLines(const std::string& path)
{
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

TEST(EventsFileTest, LogLinesAndScenesCarryFrameAndGameTime)
{
    const std::string path = (test::ProcessTempDir() /
                              ("pelorin_events_test_" + std::to_string(::getpid()) + ".jsonl"))
                                 .string();
    test::LogCapture mute;
    test::SceneTestContext context;
    context.Scenes().Register("Game", [](engine::Scene&) {});
    engine::EventsFile events;
    ASSERT_TRUE(events.Open(path, [&] {
        return engine::EventsFile::Stamp{context.GetClock().frameCount, context.GetClock().time};
    }));
    // Log lines and scene changes reach the file through this current pointer; Close sets it back
    // to null, as the last check shows.
    engine::EventsFile::SetCurrent(&events);
    context.Step(30);
    // The quotes and the byte that is not UTF-8 must be written so that the line still parses, or
    // ReadLines throws.
    engine::Log::Warning("half a second in, \"quoted\" \xff");
    context.Scenes().LoadSceneAsync("Game");
    context.Step(1);
    events.Close();

    const auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["type"], "log");
    EXPECT_EQ(lines[0]["level"], "warning");
    // Thirty steps run frames 0 to 29 and add up to 30/60 = 0.5 seconds. The requested scene loads
    // in the next step, frame 30.
    EXPECT_EQ(lines[0]["frame"], 29);
    EXPECT_NEAR(lines[0]["time"].get<double>(), 0.5, 1e-9);
    EXPECT_EQ(lines[1]["type"], "scene");
    EXPECT_EQ(lines[1]["value"], "Game");
    EXPECT_EQ(lines[1]["frame"], 30);
    EXPECT_EQ(engine::EventsFile::Current(), nullptr);
    std::filesystem::remove(path);
}

TEST(EventsFileTest, UnwritablePathIsReported)
{
    engine::EventsFile events;
    EXPECT_FALSE(events.Open("/nonexistent-folder/x/events.jsonl", {}));
    EXPECT_FALSE(events.IsOpen());
}

} // namespace
