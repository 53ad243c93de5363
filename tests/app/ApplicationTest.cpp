#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/Application.h"
#include "engine/platform/SdkCallLog.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/boot/PrivacyTrackingConsent.h"
#include "game/boot/PrivacyTrackingConsentPrefs.h"
#include "tests/support/LocalEndpoint.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

/// A fresh folder for one run's files.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("pelorin-app-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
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
    // The first scene event; log lines of the scene's creation hooks may come before it.
    const auto scene = std::find_if(lines.begin(), lines.end(),
                                    [](const nlohmann::json& line) { return line.value("type", "") == "scene"; });
    ASSERT_NE(scene, lines.end());
    EXPECT_EQ((*scene)["frame"], 0);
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

TEST_F(ApplicationTest, TheRunStartsInTheBootSceneAndTheLaunchUrlDecidesTheConsent)
{
    QV::QVL::PrivacyTrackingConsent::ResetControllerForTests();
    engine::ResetServiceSdks();
    app::Options options = Headless();
    options.url = "a=1&optout=1&b";
    options.eventsFile = (folder / "events.jsonl").string();
    options.dumpFile = (folder / "dump.json").string();
    EXPECT_EQ(app::Application(options).Run(), 0);

    const auto lines = ReadLines(options.eventsFile);
    std::vector<std::string> scenes;
    bool optout = false;
    for (const auto& line : lines) {
        if (line.value("type", "") == "scene") {
            scenes.push_back(line.value("value", ""));
        }
        optout = optout || line.value("text", "") == "#QVL: Optout";
    }
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.front(), "Boot");
    EXPECT_TRUE(optout);

    // The stored answer reached every service, and the dump shows what they were told.
    std::ifstream dumpFile(options.dumpFile);
    const nlohmann::json dump = nlohmann::json::parse(dumpFile);
    EXPECT_EQ(dump["services"]["gameAnalytics"]["eventSubmission"], false);
    EXPECT_EQ(dump["services"]["facebook"]["autoLogAppEvents"], false);
    EXPECT_EQ(dump["services"]["audienceNetwork"]["dataProcessingOptions"], nlohmann::json::array({"LDU"}));
    EXPECT_EQ(dump["services"]["tenjin"][0]["optedIn"], false);
    EXPECT_EQ(dump["services"]["tenjin"][0].dump().find("apiKey"), std::string::npos);

    engine::PreferenceStore store;
    ASSERT_EQ(store.Open(folder / "data"), engine::PreferenceStore::OpenOutcome::Loaded);
    EXPECT_EQ(store.GetInt(QV::PTT::PrivacyTrackingConsentPrefs::TrackingApprovedPlayerPrefsKey, -1), 0);
    EXPECT_EQ(store.GetInt(QV::PTT::PrivacyTrackingConsentPrefs::ConsentDialogShownPlayerPrefsKey, -1), 1);
}

TEST_F(ApplicationTest, AReplayAnswersTheConsentDialogOfALocalEndpoint)
{
    QV::QVL::PrivacyTrackingConsent::ResetControllerForTests();
    engine::ResetServiceSdks();
    test::LocalEndpoint endpoint(tools::RegionEndpoint::Answer{.message = "Agree? %D_NAME%"});
    const char* before = std::getenv("PELORIN_REGION_DOMAIN");
    const std::string saved = before ? before : "";
    setenv("PELORIN_REGION_DOMAIN", endpoint.Domain().c_str(), 1);
    setenv("PELORIN_REGION_CA_FILE", endpoint.CaFile().c_str(), 1);

    app::Options options = Headless();
    options.frames = 120;
    // The request spans about as many frames as its wall time: the dialog is up well before 90.
    options.replayFile = Write("agree.json", R"({"events": [{"frame": 90, "click": "ConsentDialog/Window/Disagree"}]})");
    options.dumpFile = (folder / "dump.json").string();
    EXPECT_EQ(app::Application(options).Run(), 0);
    setenv("PELORIN_REGION_DOMAIN", saved.c_str(), 1);
    unsetenv("PELORIN_REGION_CA_FILE");

    EXPECT_EQ(endpoint.endpoint.RequestCount(), 1);
    engine::PreferenceStore store;
    ASSERT_EQ(store.Open(folder / "data"), engine::PreferenceStore::OpenOutcome::Loaded);
    EXPECT_EQ(store.GetInt(QV::PTT::PrivacyTrackingConsentPrefs::TrackingApprovedPlayerPrefsKey, -1), 0);
    EXPECT_EQ(store.GetInt(QV::PTT::PrivacyTrackingConsentPrefs::ConsentDialogShownPlayerPrefsKey, -1), 1);
    std::ifstream dumpFile(options.dumpFile);
    const nlohmann::json dump = nlohmann::json::parse(dumpFile);
    EXPECT_EQ(dump["services"]["gameAnalytics"]["eventSubmission"], false);
}

} // namespace
