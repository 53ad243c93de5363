/*
 * Runs the whole application, mostly inside this process and for the refused starts as a child
 * program, and judges it by what it leaves behind: exit status, printed text, events file, state
 * dump, screenshot and preference store. A test takes the headless defaults, changes the options
 * it is about, writes any replay or spoilt file into its own folder, runs, and then reads the
 * results. Environment variables and the service SDKs belong to the process rather than to a test,
 * so the tests that depend on them set or reset them around their run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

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
#include "tests/support/ChildProgram.h"
#include "tests/support/LocalEndpoint.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

/// A fresh folder for one run's files.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Inside the test process's own folder, so that suites running at the same time never meet.
        folder = test::ProcessTempDir() /
                 ("pelorin-app-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(::getpid()));
        // Clears what an earlier run may have left under the same name, so that old files cannot
        // satisfy a check.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The data folder is only named here, not created, so the run starts with an empty store and
    // has to make the folder itself.
    app::Options Headless()
    {
        app::Options options;
        options.mode = app::RunMode::Headless;
        options.dataDir = (folder / "data").string();
        options.frames = 30;
        return options;
    }
    // The stream is a temporary, so the text is written out and the file closed before the path is
    // returned to fill an option.
    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path path = folder / name;
        std::ofstream(path) << text;
        return path.string();
    }
    // Expects one JSON value on each line. A line that does not parse throws and so fails the
    // test, while a file that cannot be opened gives an empty list, which is why callers assert
    // that there are lines.
    std::vector<nlohmann::json> ReadLines(const fs::path& path)
    {
        std::vector<nlohmann::json> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(nlohmann::json::parse(line));
        }
        return lines;
    }

    // Lives as long as the fixture. A test that looks for a certain log line declares a capture of
    // its own right before the run.
    test::LogCapture mute;
    fs::path folder;
};

TEST_F(ApplicationTest, HeadlessRunWritesEventsDumpAndStore)
{
    app::Options options = Headless();
    options.eventsFile = (folder / "events.jsonl").string();
    options.dumpFile = (folder / "dump.json").string();
    // The application is a temporary and is destroyed within this statement, so its files are read
    // only after it is gone.
    EXPECT_EQ(app::Application(options).Run(), 0);

    const auto lines = ReadLines(options.eventsFile);
    ASSERT_FALSE(lines.empty());
    // The first scene event; log lines of the scene's creation hooks may come before it.
    const auto scene = std::find_if(lines.begin(), lines.end(),
                                    [](const nlohmann::json& line) { return line.value("type", "") == "scene"; });
    // Has to stop the test on failure, because the next line dereferences the iterator.
    ASSERT_NE(scene, lines.end());
    EXPECT_EQ((*scene)["frame"], 0);
    std::ifstream dumpFile(options.dumpFile);
    const nlohmann::json dump = nlohmann::json::parse(dumpFile);
    // Frames count from 0, so the last of 30 is 29.
    EXPECT_EQ(dump["frame"], 29);
    EXPECT_FALSE(dump["scenes"].empty());
    EXPECT_TRUE(fs::exists(folder / "data" / "prefs.sqlite"));
}

TEST_F(ApplicationTest, BadInputsStopWithStatusTwo)
{
    // Every run below starts from fresh headless options with one bad input, so the status can
    // only come from that input.
    app::Options unknownScene = Headless();
    unknownScene.scene = "NoSuchScene";
    {
        // The refusal lists the scenes there are.
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(app::Application(unknownScene).Run(), 2);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("unknown scene \"NoSuchScene\""), std::string::npos) << said;
        for (const std::string& name : app::Application::SceneNames()) {
            EXPECT_NE(said.find(" " + name), std::string::npos) << name << " is not listed in: " << said;
        }
        // The search above would also accept a longer name that merely begins with "Game"; the
        // comma pins it as an entry of its own.
        EXPECT_NE(said.find("Game,"), std::string::npos) << said;
    }

    // The replay is valid JSON, but its frame is a string where a number belongs, so this is about
    // the content and not the syntax.
    app::Options badReplay = Headless();
    badReplay.replayFile = Write("bad.json", R"({"events": [{"frame": "x"}]})");
    EXPECT_EQ(app::Application(badReplay).Run(), 2);

    app::Options missingReplay = Headless();
    missingReplay.replayFile = (folder / "missing.json").string();
    EXPECT_EQ(app::Application(missingReplay).Run(), 2);

    // The folder above the events file does not exist, so the file cannot be created.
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
             // The data folder was removed just before, so it has to be made again to hold the
             // damaged file.
             fs::create_directories(dataDir);
             // These 3000 equal bytes lack the header an SQLite file begins with, so the file
             // exists but cannot be read as a database.
             std::ofstream(dataDir / "prefs.sqlite", std::ios::binary) << std::string(3000, '\x5a');
         },
         ".corrupt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder / "data");
        c.spoil(folder / "data");
        // Declared inside the loop, so that a line logged by one case cannot satisfy the next.
        test::LogCapture log;
        EXPECT_EQ(app::Application(Headless()).Run(), 0);
        EXPECT_TRUE(log.Contains(c.logged));
    }
}

// Without --data-dir the store's folder is the user's data folder; where that cannot be made,
// the run plays on with its values in memory.
TEST_F(ApplicationTest, AnUnusableDefaultDataFolderKeepsTheValuesInMemory)
{
    // A plain file takes the place of the data home, and no folder can be created below a file.
    const std::string file = Write("not-a-folder", "x");
    const char* before = std::getenv("XDG_DATA_HOME");
    // Copied into a string, because the pointer from getenv may no longer hold the old value after
    // setenv.
    const std::string saved = before ? before : "";
    setenv("XDG_DATA_HOME", file.c_str(), 1);
    app::Options options = Headless();
    options.dataDir.clear();
    test::LogCapture log;
    // An EXPECT and not an ASSERT: after a failure the test must go on to restore the variable, or
    // later tests would inherit the unusable folder.
    EXPECT_EQ(app::Application(options).Run(), 0);
    // A variable that was not set is removed again, since an empty value is not the same as none.
    if (before) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    EXPECT_TRUE(log.Contains("memory only"));
}

// What the command line asks for and the machine cannot give stops the game before anything
// starts, with one line that says why: a window with no display (instead of running unseen in
// SDL's offscreen driver), a data folder that is a file (instead of saving nothing), a dump or a
// screenshot that could not be written (instead of finding out after the run).
TEST_F(ApplicationTest, AStartThatCannotBeHadStopsAtOnceWithOneLine)
{
    const std::string file = Write("a-file", "x");
    const std::string data = (folder / "data").string();
    using Env = test::ChildProgram::Environment;
    // A session bus that is not there: with none named, SDL's D-Bus start forks dbus-launch from
    // a game whose threads are already making pictures, and under the sanitizers such a child
    // can hang in their allocator's lock.
    const Env noDisplay{{"DISPLAY", std::nullopt},
                        {"WAYLAND_DISPLAY", std::nullopt},
                        {"SDL_VIDEODRIVER", std::nullopt},
                        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder / "no-session-bus").string()}};
    // Differs from the first environment only in naming a display, so the failure comes from
    // trying to reach it and the message can quote the value.
    Env unreachable = noDisplay;
    unreachable["DISPLAY"] = ":65000";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        Env environment;
        // The expected exit status: 1 where no display can be had, 2 where an argument cannot be
        // met.
        int status;
        std::vector<std::string> said;
        /// The run got as far as opening the store before it found out.
        bool storeOpened;
    } cases[] = {
        {"window, no display set", {"--data-dir", data}, noDisplay, 1, {"no display found", "--offscreen", "--headless"}, false},
        {"window, display not reachable", {"--data-dir", data}, unreachable, 1,
         {"no display found", "DISPLAY=:65000", "--offscreen", "--headless"}, true},
        {"data folder is a file", {"--headless", "--data-dir", file}, {}, 2, {"--data-dir " + file + " is a file"}, false},
        {"data folder below a file", {"--headless", "--data-dir", file + "/data"}, {}, 2, {file + " is a file"}, false},
        {"dump into a missing folder", {"--headless", "--data-dir", data, "--dump", (folder / "none" / "d.json").string()},
         {}, 2, {"cannot write the dump file", "No such file or directory"}, false},
        {"dump onto a folder", {"--headless", "--data-dir", data, "--dump", folder.string()}, {}, 2,
         {"cannot write the dump file", "it is a folder"}, false},
        {"screenshot into a missing folder",
         {"--offscreen", "--data-dir", data, "--screenshot", (folder / "none" / "s.png").string()}, {}, 2,
         {"cannot write the screenshot", "No such file or directory"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case, so that its presence afterwards shows what this run did and
        // not an earlier one.
        fs::remove_all(data);
        std::vector<std::string> arguments = c.arguments;
        // Bounds a run that starts although it should not, so that it ends after five frames and
        // fails on its status.
        arguments.insert(arguments.end(), {"--frames", "5"});
        test::ChildProgram program;
        std::string error;
        ASSERT_TRUE(program.Start(PELORIN_APP_BINARY, arguments, c.environment, folder / "output.txt", error)) << error;
        EXPECT_EQ(program.Wait(), c.status);
        const std::string output = program.Output();
        // One newline in all, together with the check that the output ends with it, means exactly
        // one complete line.
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        EXPECT_TRUE(output.ends_with("\n")) << output;
        for (const std::string& text : c.said) {
            EXPECT_NE(output.find(text), std::string::npos) << "\"" << text << "\" missing from: " << output;
        }
        // The folder comes into being when the store is opened, so its presence tells how far the
        // run got. The unreachable display is the one case that gets there.
        EXPECT_EQ(fs::exists(data), c.storeOpened);
    }
    // The checks leave nothing behind.
    EXPECT_FALSE(fs::exists(folder / "none"));
}

TEST_F(ApplicationTest, OffscreenScreenshotIsWritten)
{
    app::Options options = Headless();
    // Only the mode differs from the headless defaults: a screenshot needs frames that are really
    // drawn, though no window.
    options.mode = app::RunMode::Offscreen;
    options.frames = 3;
    options.screenshotFile = (folder / "shot.png").string();
    EXPECT_EQ(app::Application(options).Run(), 0);
    ASSERT_TRUE(fs::exists(options.screenshotFile));
    // The size rules out an empty or barely begun file; what the picture shows is not checked.
    EXPECT_GT(fs::file_size(options.screenshotFile), 1000u);
}

TEST_F(ApplicationTest, TheRunStartsInTheBootSceneAndTheLaunchUrlDecidesTheConsent)
{
    // Clears the services before the run, so that the dump tells what this run told them and not
    // what an earlier test did.
    engine::ResetServiceSdks();
    app::Options options = Headless();
    // The opt-out stands between another pair and a key without a value, so it has to be found
    // among other parameters.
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
        // Stays true once the line was seen, wherever among the events it comes.
        optout = optout || line.value("text", "") == "#QVL: Optout";
    }
    ASSERT_FALSE(scenes.empty());
    // Only the first scene is fixed; others may follow within the 30 frames.
    EXPECT_EQ(scenes.front(), "Boot");
    EXPECT_TRUE(optout);

    // The stored answer reached every service, and the dump shows what they were told.
    std::ifstream dumpFile(options.dumpFile);
    const nlohmann::json dump = nlohmann::json::parse(dumpFile);
    EXPECT_EQ(dump["services"]["gameAnalytics"]["eventSubmission"], false);
    EXPECT_EQ(dump["services"]["facebook"]["autoLogAppEvents"], false);
    EXPECT_EQ(dump["services"]["audienceNetwork"]["dataProcessingOptions"], nlohmann::json::array({"LDU"}));
    EXPECT_EQ(dump["services"]["tenjin"][0]["optedIn"], false);
    // Searches the whole entry as text, so the key's name would be found at any depth.
    EXPECT_EQ(dump["services"]["tenjin"][0].dump().find("apiKey"), std::string::npos);

    engine::PreferenceStore store;
    // Loaded shows that the run left a store on disk. The ASSERT keeps the value checks below from
    // running on a store that did not open.
    ASSERT_EQ(store.Open(folder / "data"), engine::PreferenceStore::OpenOutcome::Loaded);
    // The fallback of -1 tells a missing key from a stored 0, which is the answer expected here.
    EXPECT_EQ(store.GetInt(QV::PTT::PrivacyTrackingConsentPrefs::TrackingApprovedPlayerPrefsKey, -1), 0);
    EXPECT_EQ(store.GetInt(QV::PTT::PrivacyTrackingConsentPrefs::ConsentDialogShownPlayerPrefsKey, -1), 1);
}

TEST_F(ApplicationTest, AReplayAnswersTheConsentDialogOfALocalEndpoint)
{
    engine::ResetServiceSdks();
    test::LocalEndpoint endpoint(tools::RegionEndpoint::Answer{.message = "Agree? %D_NAME%"});
    const char* before = std::getenv("PELORIN_REGION_DOMAIN");
    const std::string saved = before ? before : "";
    // Points the region request at the endpoint in this test and has it accept that endpoint's
    // certificate; both have to be set before the run starts.
    setenv("PELORIN_REGION_DOMAIN", endpoint.Domain().c_str(), 1);
    setenv("PELORIN_REGION_CA_FILE", endpoint.CaFile().c_str(), 1);

    app::Options options = Headless();
    // The click comes at frame 90, which leaves 30 frames for the answer to be stored and passed
    // on.
    options.frames = 120;
    // The request spans about as many frames as its wall time: the dialog is up well before 90.
    options.replayFile = Write("agree.json", R"({"events": [{"frame": 90, "click": "ConsentDialog/Window/Disagree"}]})");
    options.dumpFile = (folder / "dump.json").string();
    EXPECT_EQ(app::Application(options).Run(), 0);
    setenv("PELORIN_REGION_DOMAIN", saved.c_str(), 1);
    unsetenv("PELORIN_REGION_CA_FILE");

    // Exactly one request: the run did ask this endpoint, and it did not ask again after the
    // answer.
    EXPECT_EQ(endpoint.endpoint.RequestCount(), 1);
    engine::PreferenceStore store;
    ASSERT_EQ(store.Open(folder / "data"), engine::PreferenceStore::OpenOutcome::Loaded);
    // The replay clicks Disagree, so the approval is stored as 0, while the dialog still counts as
    // shown.
    EXPECT_EQ(store.GetInt(QV::PTT::PrivacyTrackingConsentPrefs::TrackingApprovedPlayerPrefsKey, -1), 0);
    EXPECT_EQ(store.GetInt(QV::PTT::PrivacyTrackingConsentPrefs::ConsentDialogShownPlayerPrefsKey, -1), 1);
    std::ifstream dumpFile(options.dumpFile);
    const nlohmann::json dump = nlohmann::json::parse(dumpFile);
    EXPECT_EQ(dump["services"]["gameAnalytics"]["eventSubmission"], false);
}

TEST_F(ApplicationTest, SameReplayGivesTheSameDump)
{
    // Bodies dropped by clicks and by presses tumble onto the platform; two runs of the same
    // replay must end in exactly the same state.
    const std::string replay = Write("drops.json", R"({"events": [
        {"frame": 5, "click": "Canvas/DropButton"},
        {"frame": 20, "pointer": "down", "world": [1.5, 4.0]},
        {"frame": 21, "pointer": "up", "world": [1.5, 4.0]},
        {"frame": 40, "click": "Canvas/DropButton"}]})");
    std::string dumps[2];
    for (int run = 0; run < 2; ++run) {
        app::Options options = Headless();
        // The replay's button belongs to this scene, so the scene must be named.
        options.scene = "EngineDemo"; // the run starts in the boot scene otherwise
        options.frames = 180;
        options.replayFile = replay;
        options.dumpFile = (folder / ("dump" + std::to_string(run) + ".json")).string();
        ASSERT_EQ(app::Application(options).Run(), 0);
        std::ifstream in(options.dumpFile);
        // The dump is taken as raw text, so the comparison below also covers the order of entries
        // and every printed digit.
        dumps[run].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(dumps[0].empty());
    // Guards the comparison: if the clicks and the press had dropped nothing, two untouched scenes
    // would agree as well.
    EXPECT_NE(dumps[0].find("Body2"), std::string::npos) << "the replay should have dropped three bodies";
    EXPECT_EQ(dumps[0], dumps[1]);
}

TEST_F(ApplicationTest, DrawSandboxReplayDrawsWithTheOverriddenDrawer)
{
    app::Options options = Headless();
    options.scene = "DrawSandbox";
    options.frames = 150;
    options.dumpFile = (folder / "dump.json").string();
    options.replayFile = Write("stroke.json", R"({"drawer": {"_lineType": "Square3D", "_radius": 0.2,
        "_useCollider": true, "_useRigidbody": true},
        "events": [{"frame": 5, "stroke": [[-2, 1], [-1, 1.2], [0, 1], [0.5, 0.6]], "framesPerPoint": 2}]})");
    ASSERT_EQ(app::Application(options).Run(), 0);

    std::ifstream dumpFile(options.dumpFile);
    const nlohmann::json dump = nlohmann::json::parse(dumpFile);
    // Gives the state of the first component of the type, an empty object if it has none, and null
    // if there is no such component.
    auto component = [](const nlohmann::json& object, const std::string& type) {
        for (const nlohmann::json& c : object["components"]) {
            if (c["type"] == type) {
                return c.value("state", nlohmann::json::object());
            }
        }
        return nlohmann::json();
    };
    // Both stay null until their path turns up, so the is_object checks below also say that the
    // objects were found.
    nlohmann::json drawer, drawn;
    std::vector<nlohmann::json> boxes;
    for (const nlohmann::json& scene : dump["scenes"]) {
        for (const nlohmann::json& object : scene["objects"]) {
            if (object["path"] == "Drawer") {
                drawer = component(object, "CreateDrawMesh");
            } else if (object["path"] == "Drawer/DrawMesh") {
                drawn = object;
            } else if (object["path"] == "Drawer/DrawMesh/Cube") {
                boxes.push_back(component(object, "BoxCollider"));
            }
        }
    }
    ASSERT_TRUE(drawer.is_object());
    EXPECT_EQ(drawer["_lineType"], "Square3D");
    // The replay does not set this value; it comes with the square line type.
    EXPECT_EQ(drawer["_angleSegments"], 4);
    EXPECT_EQ(drawer["_playCount"], 1);
    EXPECT_EQ(drawer["_positionList"].size(), 4u);
    ASSERT_TRUE(drawn.is_object());
    EXPECT_EQ(drawn["tag"], "Line");
    EXPECT_EQ(drawn["layer"], 3);
    const nlohmann::json body = component(drawn, "Rigidbody");
    EXPECT_EQ(body["mass"], 100.0);
    EXPECT_EQ(body["constraints"], 56);
    EXPECT_EQ(body["collisionDetectionMode"], 3);
    EXPECT_LT(drawn["position"][1].get<float>(), -1.0f) << "the finished drawing fell";
    // Four points with four corners around each give 16 vertices.
    EXPECT_EQ(component(drawn, "DrawMesh")["mesh"]["vertices"].size(), 16u);
    // Four points have three stretches between them, and each stretch gets one box.
    ASSERT_EQ(boxes.size(), 3u);
    for (const nlohmann::json& box : boxes) {
        EXPECT_EQ(box["tag"], "Line");
        EXPECT_EQ(box["layer"], 3);
        // The boxes are children of the drawn mesh and report its body, so the drawing falls as
        // one piece.
        EXPECT_EQ(box["attachedRigidbody"], "Drawer/DrawMesh");
    }

    // A drawer override the drawer refuses stops the run before it starts.
    app::Options bad = Headless();
    bad.scene = "DrawSandbox";
    bad.replayFile = Write("bad-drawer.json", R"({"drawer": {"_lineType": "Square3D", "_angleSegments": 6}, "events": []})");
    // Six segments contradict the four of a square line, and status 2 marks the refusal, as for
    // the other bad inputs.
    EXPECT_EQ(app::Application(bad).Run(), 2);
}

} // namespace
