#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/Application.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

/// A fresh folder for one run's files.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps suites that run at the same time (debug and asan) apart.
        folder = fs::temp_directory_path() /
                 ("pelorin-app-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    app::Options Headless()
    {
        app::Options options;
        options.mode = app::RunMode::Headless;
        options.dataDir = (folder / "data").string();
        options.frames = 30;
        return options;
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path path = folder / name;
        std::ofstream(path) << text;
        return path.string();
    }
    std::vector<nlohmann::json> ReadLines(const fs::path& path)
    {
        std::vector<nlohmann::json> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(nlohmann::json::parse(line));
        }
        return lines;
    }

    test::LogCapture mute;
    fs::path folder;
};

TEST_F(ApplicationTest, HeadlessRunWritesEventsDumpAndStore)
{
    app::Options options = Headless();
    options.eventsFile = (folder / "events.jsonl").string();
    options.dumpFile = (folder / "dump.json").string();
    EXPECT_EQ(app::Application(options).Run(), 0);

    const auto lines = ReadLines(options.eventsFile);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0]["type"], "scene");
    EXPECT_EQ(lines[0]["frame"], 0);
    std::ifstream dumpFile(options.dumpFile);
    const nlohmann::json dump = nlohmann::json::parse(dumpFile);
    EXPECT_EQ(dump["frame"], 29);
    EXPECT_FALSE(dump["scenes"].empty());
    EXPECT_TRUE(fs::exists(folder / "data" / "prefs.sqlite"));
}

TEST_F(ApplicationTest, BadInputsStopWithStatusTwo)
{
    app::Options unknownScene = Headless();
    unknownScene.scene = "NoSuchScene";
    EXPECT_EQ(app::Application(unknownScene).Run(), 2);

    app::Options badReplay = Headless();
    badReplay.replayFile = Write("bad.json", R"({"events": [{"frame": "x"}]})");
    EXPECT_EQ(app::Application(badReplay).Run(), 2);

    app::Options missingReplay = Headless();
    missingReplay.replayFile = (folder / "missing.json").string();
    EXPECT_EQ(app::Application(missingReplay).Run(), 2);

    app::Options badEvents = Headless();
    badEvents.eventsFile = (folder / "no-such-folder" / "events.jsonl").string();
    EXPECT_EQ(app::Application(badEvents).Run(), 2);
}

TEST_F(ApplicationTest, RunsPlayOnWithAStoreThatCannotBeUsed)
{
    const struct {
        const char* name;
        /// Spoils the data folder before the run.
        void (*spoil)(const fs::path& dataDir);
        const char* logged;
    } cases[] = {
        {"damaged store file",
         [](const fs::path& dataDir) {
             fs::create_directories(dataDir);
             std::ofstream(dataDir / "prefs.sqlite", std::ios::binary) << std::string(3000, '\x5a');
         },
         ".corrupt"},
        {"data folder is a file", [](const fs::path& dataDir) { std::ofstream(dataDir) << "x"; }, "memory only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder / "data");
        c.spoil(folder / "data");
        test::LogCapture log;
        EXPECT_EQ(app::Application(Headless()).Run(), 0);
        EXPECT_TRUE(log.Contains(c.logged));
    }
}

TEST_F(ApplicationTest, OffscreenScreenshotIsWritten)
{
    app::Options options = Headless();
    options.mode = app::RunMode::Offscreen;
    options.frames = 3;
    options.screenshotFile = (folder / "shot.png").string();
    EXPECT_EQ(app::Application(options).Run(), 0);
    ASSERT_TRUE(fs::exists(options.screenshotFile));
    EXPECT_GT(fs::file_size(options.screenshotFile), 1000u);
}

} // namespace
