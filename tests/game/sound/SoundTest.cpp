/*
 * Checks that sound cues reach the vibration motor with the strength the store holds, and that the
 * settings switches change the live audio and the saved choice together. The fixture opens a fresh
 * store and installs it and an Audio object as the current ones, so game code that looks them up
 * works on the test's own pieces. The first test puts a recording motor behind the haptics, and
 * the second clicks through a real settings screen in a headless scene. Whatever is installed
 * globally is taken out again before the objects behind it are destroyed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiSystem.h"
#include "game/boot/SettingsScreen.h"
#include "game/flow/StoredKeys.h"
#include "game/sound/SoundCues.h"
#include "game/sound/SoundSwitches.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
namespace Keys = SDM::StoredKeys;

/// A vibration motor that remembers what it was asked for.
class RecordingHaptics final : public engine::HapticDevice {
public:
    void Rumble(float strength, std::uint32_t milliseconds) override { pulses.emplace_back(strength, milliseconds); }
    std::vector<std::pair<float, std::uint32_t>> pulses;
};

/// A headless run's pieces: a store in a folder of this process, the run's audio with the game's
/// session, and a UI.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = test::ProcessTempDir() / ("pelorin-sound-test-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        (void)store.Open(folder);
        engine::PreferenceStore::SetCurrent(&store);
        engine::Audio::SetCurrent(&audio);
    }
    void TearDown() override
    {
        // The motor is a local of the test body and is already gone here, also after a failed
        // ASSERT, so the global pointer to it must be dropped first.
        engine::Haptics::SetDevice(nullptr);
        engine::Audio::SetCurrent(nullptr);
        engine::PreferenceStore::SetCurrent(nullptr);
        fs::remove_all(folder);
    }

    // Declared first and so destroyed last: stderr stays muted while the store and the audio shut
    // down.
    test::LogCapture mute;
    fs::path folder;
    engine::PreferenceStore store;
    engine::Audio audio;
};

TEST_F(SoundTest, VibrationsFollowTheStoredHapticPower)
{
    struct Case {
        int stored; // -1: nothing stored
        float strength;
    };
    // 0, 1 and 2 select a strength. Nothing stored, too large (7) and negative (-3) all give the
    // same 0.35 as 0.
    const Case cases[] = {{-1, 0.35f}, {0, 0.35f}, {1, 0.65f}, {2, 1.0f}, {7, 0.35f}, {-3, 0.35f}};
    RecordingHaptics motor;
    engine::Haptics::SetDevice(&motor);
    for (const Case& c : cases) {
        store.DeleteAll();
        if (c.stored != -1) {
            store.SetInt(Keys::SelectedAnimal, c.stored);
        }
        // One motor serves every case, so old pulses would spoil the count of three below.
        motor.pulses.clear();
        PEL::Sound::Landed();
        PEL::Sound::HeadHit();
        PEL::Sound::Cleared();
        PEL::Sound::FellIntoLava(); // no vibration of its own
        ASSERT_EQ(motor.pulses.size(), 3u) << "stored " << c.stored;
        for (const auto& [strength, milliseconds] : motor.pulses) {
            EXPECT_FLOAT_EQ(strength, c.strength) << "stored " << c.stored;
            EXPECT_GT(milliseconds, 0u);
            EXPECT_LE(milliseconds, 250u) << "short vibrations only";
        }
    }
    // The store's value is only read: the choice itself is not written by a vibration.
    EXPECT_EQ(store.GetInt(Keys::SelectedAnimal, 99), -3);

    // Without a device nothing is asked of any.
    engine::Haptics::SetDevice(nullptr);
    motor.pulses.clear();
    PEL::Sound::Landed();
    EXPECT_FALSE(engine::Haptics::Pulse(1.0f, 10));
    EXPECT_TRUE(motor.pulses.empty());
}

TEST_F(SoundTest, SettingsSwitchesFlipTheSavedChoiceAndTheAudio)
{
    struct Case {
        const char* toggle;
        std::string_view key;
        // A pointer to the getter lets one loop check two different switches.
        bool (engine::Audio::*on)() const;
    };
    const Case cases[] = {{"SoundToggle", Keys::SoundOn, &engine::Audio::EffectsOn},
                          {"MusicToggle", Keys::MusicOn, &engine::Audio::MusicOn}};
    test::SceneTestContext context;
    engine::UiSystem ui(context.engine);
    PEL::Sound::GameAudioSession session(audio, false);
    Boot::BuildSettingsScreen(context.CreateScene("Game"));
    context.Step();
    ASSERT_TRUE(ui.Click("SettingsCanvas/SettingsButton"));
    context.Step();
    // An object that is not found counts as not shown.
    auto shown = [&](const std::string& path) {
        engine::GameObject* object = context.Scenes().FindObject("SettingsCanvas/SettingsPanel/" + path);
        return object && object->ActiveInHierarchy();
    };

    for (const Case& c : cases) {
        const std::string toggle = c.toggle;
        EXPECT_TRUE(shown(toggle + "/On")) << toggle;
        EXPECT_FALSE(shown(toggle + "/Off")) << toggle;
        ASSERT_TRUE(ui.Click("SettingsCanvas/SettingsPanel/" + toggle));
        EXPECT_TRUE(shown(toggle + "/Off")) << toggle;
        EXPECT_FALSE((audio.*c.on)()) << toggle;
        // Saved at once: a store opened on the same folder reads it.
        {
            engine::PreferenceStore reopened;
            (void)reopened.Open(folder);
            // The default 5 is neither 0 nor 1, so a missing key cannot pass for a saved choice.
            EXPECT_EQ(reopened.GetInt(c.key, 5), 0) << toggle;
        }
    }
    // A new run starts from what was saved.
    engine::Audio next;
    // This has to run between the two loops: both choices are stored as off only until the second
    // loop switches them on again.
    PEL::Sound::SoundSwitches::Apply(next);
    EXPECT_FALSE(next.EffectsOn());
    EXPECT_FALSE(next.MusicOn());

    // The second click must store an explicit 1, since a removed key would read as 5.
    for (const Case& c : cases) {
        ASSERT_TRUE(ui.Click("SettingsCanvas/SettingsPanel/" + std::string(c.toggle)));
        EXPECT_TRUE((audio.*c.on)()) << c.toggle;
        EXPECT_EQ(store.GetInt(c.key, 5), 1) << c.toggle;
    }
}

} // namespace
