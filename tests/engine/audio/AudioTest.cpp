/*
 * Checks how requests for sounds by name turn into mixer voices and into entries of the events
 * file, the two things the tests observe. A request is listed even when it can't be heard, but a
 * voice starts only with an active output and a clip, and a group that is switched off does
 * neither. No device is opened: the output is merely declared active and the mixer is rendered by
 * hand. The events file is reached through a process-wide pointer, which is set before each test
 * and cleared after it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/platform/EventsFile.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::shared_ptr<const engine::SoundClip> Clip()
{
    auto clip = std::make_shared<engine::SoundClip>();
    // A steady tone of at most a tenth of a second at 48 kHz, so an unlooped voice has run out
    // well within one Drain.
    clip->samples.assign(4800, 0.5f);
    return clip;
}

/// An Audio with the run's events file, read back as the list of sounds it names.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = test::ProcessTempDir() / ("pelorin-audio-test-" + std::to_string(::getpid()) + ".jsonl");
        ASSERT_TRUE(events.Open(path.string(), [] { return engine::EventsFile::Stamp{}; }));
        engine::EventsFile::SetCurrent(&events);
    }
    void TearDown() override
    {
        // Cleared before the file is closed, so that no sound is written through the pointer to a
        // closed file.
        engine::EventsFile::SetCurrent(nullptr);
        events.Close();
        fs::remove(path);
    }
    // Reads the file while it is still open for writing, so it relies on each event having reached
    // the file by the time Play returns.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> names;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            const nlohmann::json event = nlohmann::json::parse(line);
            if (event["type"] == "sound") {
                names.push_back(event["value"]);
            }
        }
        return names;
    }
    // Renders 48000 frames of two channels, one second at 48 kHz, which is time enough for fades
    // to finish.
    void Drain()
    {
        std::vector<float> out(2 * 48000);
        audio.GetMixer().Render(out.data(), 48000);
    }

    fs::path path;
    engine::EventsFile events;
    engine::Audio audio;
};

TEST_F(AudioTest, EverySoundStartedIsListedAndPlaysOnlyWithAnOutputAndItsClip)
{
    audio.SetClip("land", Clip());
    EXPECT_EQ(audio.Play("land"), 0u) << "no output: listed, not played";
    audio.SetOutputActive(true);
    EXPECT_NE(audio.Play("land"), 0u);
    EXPECT_EQ(audio.Play("missing"), 0u);
    EXPECT_EQ(audio.GetMixer().ActiveVoices(), 1u);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"land", "land", "missing"}));
}

TEST_F(AudioTest, SwitchedOffGroupsStartNothingAndListNothing)
{
    audio.SetOutputActive(true);
    audio.SetClip("land", Clip());
    audio.SetClip("music", Clip());
    audio.SetMusic("music", 0.3f);
    // Looped, so the voice can't end by itself and its end below must come from the switch.
    audio.Play("land", {.loop = true});
    ASSERT_EQ(audio.GetMixer().ActiveVoices(), 2u);

    audio.SetEffectsOn(false);
    EXPECT_EQ(audio.Play("land"), 0u);
    audio.SetMusicOn(false);
    audio.SetMusicOn(false);
    Drain();
    EXPECT_EQ(audio.GetMixer().ActiveVoices(), 0u) << "what played has faded out";

    audio.SetMusicOn(true);
    audio.SetMusicOn(true);
    audio.SetEffectsOn(true);
    audio.Play("land");
    // The new music and the new "land" make two; the looped voice that was switched off does not
    // come back. The repeated calls change nothing, so "music" is listed once for each time it
    // starts.
    EXPECT_EQ(audio.GetMixer().ActiveVoices(), 2u);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"music", "land", "music", "land"}));
}

TEST_F(AudioTest, MusicWaitsForClipsStillBeingMade)
{
    // Holds the clip maker back until set_value, so the first Update is sure to find the clips
    // unfinished.
    std::promise<void> go;
    std::shared_future<void> ready = go.get_future().share();
    audio.SetOutputActive(true);
    audio.PrepareClips([ready] {
        ready.wait();
        return engine::Audio::Bank{{"music", Clip()}};
    });
    audio.SetMusic("music", 0.3f);
    audio.Update();
    EXPECT_FALSE(audio.ClipsReady());
    EXPECT_EQ(audio.GetMixer().ActiveVoices(), 0u);

    go.set_value();
    // Waits for about a second at least before giving up, so a maker that never finishes fails the
    // checks below instead of hanging in this loop.
    for (int i = 0; i < 500 && !audio.ClipsReady(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    audio.Update();
    EXPECT_EQ(audio.GetMixer().ActiveVoices(), 1u);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"music"}));
}

TEST_F(AudioTest, MusicStartsWhenTheDeviceArrivesLater)
{
    audio.SetClip("music", Clip());
    audio.SetMusic("music", 0.3f);
    EXPECT_EQ(audio.GetMixer().ActiveVoices(), 0u);
    audio.SetOutputActive(true);
    // A second call with the same value must not start the music twice.
    audio.SetOutputActive(true);
    EXPECT_EQ(audio.GetMixer().ActiveVoices(), 1u);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"music"})) << "listed once, when it was asked for";
}

TEST_F(AudioTest, ClipsThatFailToBeMadeLeaveTheRunSilentAndSaySo)
{
    test::LogCapture log;
    audio.SetOutputActive(true);
    // The exception arises while the clips are being made; it must end up as one logged error with
    // its text, not escape into the run.
    audio.PrepareClips([]() -> engine::Audio::Bank { throw std::runtime_error("out of memory"); });
    audio.Update();
    for (int i = 0; i < 500 && !audio.ClipsReady(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(audio.Play("land"), 0u);
    EXPECT_TRUE(log.Contains("out of memory"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
}

} // namespace
