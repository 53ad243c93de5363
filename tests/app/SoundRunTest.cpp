/*
 * Plays recorded strokes through the whole application and checks the sounds that come of them, by
 * two routes. Headless runs write an events file, from which the sound names are read back in
 * order and compared with what the outcome of the stage calls for. One offscreen run sends its mix
 * through SDL's disk driver into a raw file, whose samples are then measured. Each run has its own
 * folder for data and output, and the global game settings are reset before and after it, so that
 * one run leaves nothing behind for the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Application.h"
#include "engine/audio/Mixer.h"
#include "game/core/GameSettings.h"
#include "game/core/StageFile.h"
#include "tests/app/ShippedReplays.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using shipped::ReplayCase;
using shipped::ShippedReplays;

// Stage numbers are padded to two digits to match the file names: stage 4 with clear set gives
// content/replays/04-clear.json.
fs::path ReplayFile(int stage, bool clear)
{
    char name[32];
    std::snprintf(name, sizeof name, "%02d-%s.json", stage, clear ? "clear" : "lose");
    return fs::path(PELORIN_SOURCE_DIR) / "content" / "replays" / name;
}

/// A folder of this process for one run, removed at the end.
class RunFolder {
public:
    explicit RunFolder(const std::string& name)
        : path(test::ProcessTempDir() / ("pelorin-sound-run-" + std::to_string(::getpid()) + "-" + name))
    {
        // Process ids come round again, so a folder left by an earlier process could hold an old
        // events file; it is emptied before use.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~RunFolder() { fs::remove_all(path); }
    fs::path path;
};

// Names of the sound events in file order, with other event types skipped. A file that can't be
// opened gives an empty list, while a line that isn't JSON throws and so fails the test.
std::vector<std::string> Sounds(const fs::path& events)
{
    std::vector<std::string> names;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json event = nlohmann::json::parse(line);
        if (event["type"] == "sound") {
            names.push_back(event["value"]);
        }
    }
    return names;
}

/// Whether `wanted` appear in `names` in this order (others may come between).
bool InOrder(const std::vector<std::string>& names, const std::vector<std::string>& wanted)
{
    auto at = names.begin();
    for (const std::string& name : wanted) {
        at = std::find(at, names.end(), name);
        if (at == names.end()) {
            return false;
        }
        // Steps past the match, so a name wanted twice needs two separate entries: {"draw",
        // "draw"} is not found in {"draw", "release"}.
        ++at;
    }
    return true;
}

class ReplaySoundsTest : public ::testing::TestWithParam<ReplayCase> {
protected:
    void SetUp() override { Core::GameSettings::Reset(); }
    void TearDown() override { Core::GameSettings::Reset(); }
    test::LogCapture mute;
};

/// A headless run opens no sound device, yet its events list every sound a player would hear,
/// in the order of the stage.
TEST_P(ReplaySoundsTest, EventsListTheStagesSounds)
{
    const ReplayCase c = GetParam();
    RunFolder folder("replay-" + std::to_string(c.stage) + (c.clear ? "-clear" : "-lose"));
    app::Options options;
    options.mode = app::RunMode::Headless;
    options.scene = "Game";
    options.dataDir = (folder.path / "data").string();
    options.replayFile = ReplayFile(c.stage, c.clear).string();
    options.eventsFile = (folder.path / "events.jsonl").string();
    // 720 frames, twelve seconds at 60 frames a second: the stage has to end within them, or its
    // last sounds are missing from the list.
    options.frames = 12 * 60;
    ASSERT_EQ(app::Application(options).Run(), 0);

    const std::vector<std::string> sounds = Sounds(options.eventsFile);
    // Stops the test here on an empty list, because front() below needs at least one element.
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), "music");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "draw"), 1) << "one stroke, one tone";
    EXPECT_TRUE(InOrder(sounds, {"draw", "release", "rumble"}));
    const auto has = [&](const char* name) { return std::count(sounds.begin(), sounds.end(), name) > 0; };
    if (c.clear) {
        EXPECT_TRUE(InOrder(sounds, {"release", "land", "clear"}));
        EXPECT_FALSE(has("lose") || has("lavaFall") || has("headHit"));
    } else {
        // A stage may be lost in either of two ways; both are accepted as long as "lose" comes
        // after the cause.
        EXPECT_TRUE(InOrder(sounds, {"release", "lavaFall", "lose"}) || InOrder(sounds, {"release", "headHit", "lose"}));
        EXPECT_FALSE(has("clear"));
    }
}

/// Every refusal the drawer tells is heard: here a second stroke after stage 1's finished one.
TEST(RefusalSoundTest, ASecondStrokeIsRefusedWithItsBuzz)
{
    test::LogCapture mute;
    Core::GameSettings::Reset();
    RunFolder folder("refusal");
    nlohmann::json replay = nlohmann::json::parse(std::ifstream(ReplayFile(1, true)));
    // Adds a press at frame 120 and its release at frame 124 to the copy in memory; the shipped
    // replay stays as it is. The inner lists of name and value pairs become JSON objects, while
    // {0.0, 8.0} becomes an array.
    replay["events"].push_back({{"frame", 120}, {"pointer", "down"}, {"world", {0.0, 8.0}}});
    replay["events"].push_back({{"frame", 124}, {"pointer", "up"}, {"world", {0.0, 8.0}}});
    const fs::path replayFile = folder.path / "second-stroke.json";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the run opens it.
    std::ofstream(replayFile) << replay.dump();
    app::Options options;
    options.mode = app::RunMode::Headless;
    options.scene = "Game";
    options.dataDir = (folder.path / "data").string();
    options.replayFile = replayFile.string();
    options.eventsFile = (folder.path / "events.jsonl").string();
    options.frames = 200;
    ASSERT_EQ(app::Application(options).Run(), 0);
    Core::GameSettings::Reset();

    const std::vector<std::string> sounds = Sounds(options.eventsFile);
    EXPECT_TRUE(InOrder(sounds, {"draw", "release", "refuse"}));
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "refuse"), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "draw"), 1) << "the refused press starts no tone";
}

// The stage folder is read while the tests are being registered, so the number of cases follows
// the number of stages, two for each.
INSTANTIATE_TEST_SUITE_P(Shipped, ReplaySoundsTest, ::testing::ValuesIn(ShippedReplays()),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) {
                             // Gives names such as Stage3Lose; GoogleTest accepts only letters,
                             // digits and underscores here, and the names must differ.
                             return "Stage" + std::to_string(info.param.stage) + (info.param.clear ? "Clear" : "Lose");
                         });

/// The environment variables of one run, put back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : _name(name)
    {
        // The old value is copied before setenv, which may make the pointer from getenv invalid.
        if (const char* old = std::getenv(name)) {
            _old = old;
            _had = true;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (_had) {
            setenv(_name, _old.c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }

private:
    // Kept as a pointer, not copied, so the name must outlive this object, as a string literal
    // does.
    const char* _name;
    std::string _old;
    // Tells a variable that was set but empty from one that was not set; the latter has to be
    // removed again, not set to "".
    bool _had = false;
};

/// An offscreen run with SDL's disk driver writes what the mixer made: the music and the stage's
/// sounds, audible and never clipped.
TEST(SoundRunTest, DiskAudioOfAnOffscreenRunIsAudibleAndUnclipped)
{
    test::LogCapture mute;
    Core::GameSettings::Reset();
    RunFolder folder("disk");
    const fs::path raw = folder.path / "mix.raw";
    // Both variables are set before the application is made, since SDL reads them when it opens
    // its audio.
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());
    app::Options options;
    options.mode = app::RunMode::Offscreen;
    options.scene = "Game";
    options.dataDir = (folder.path / "data").string();
    options.replayFile = ReplayFile(4, true).string();
    options.frames = 150;
    ASSERT_EQ(app::Application(options).Run(), 0);
    Core::GameSettings::Reset();

    std::vector<float> mix;
    {
        std::ifstream data(raw, std::ios::binary);
        float value;
        // Takes the file as raw floats in the machine's own byte order; an incomplete value at the
        // end makes read fail and is dropped.
        while (data.read(reinterpret_cast<char*>(&value), sizeof value)) {
            mix.push_back(value);
        }
    }
    ASSERT_GT(mix.size(), 2u * 4800u) << "at least a tenth of a second was written";
    float peak = 0.0f;
    std::size_t loud = 0;
    for (float s : mix) {
        // Checked for each sample because a NaN would slip through the peak: std::max(peak, NaN)
        // returns peak.
        ASSERT_TRUE(std::isfinite(s));
        peak = std::max(peak, std::abs(s));
        loud += std::abs(s) > 1e-3f;
    }
    EXPECT_GT(peak, 0.02f) << "something was heard";
    EXPECT_LE(peak, engine::Mixer::kCeiling + 1e-4f) << "never at or over full scale";
    // More than one sample in twenty must exceed 0.001, which a single short click could not
    // reach.
    EXPECT_GT(loud, mix.size() / 20) << "not a single click: sound for a good part of the run";
}

} // namespace
