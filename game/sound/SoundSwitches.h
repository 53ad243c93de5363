#pragma once

#include <functional>

namespace engine {
class Audio;
}

namespace PEL::Sound {

/// The player's sound and music switches: kept in the store (saved at once when changed) and
/// handed to the run's audio.
class SoundSwitches {
public:
    /// The stored choice (on when nothing is stored).
    static bool SoundOn();
    static bool MusicOn();
    /// Stores the choice, saves, and switches the run's audio.
    static void SetSoundOn(bool on);
    static void SetMusicOn(bool on);
    /// Hands both stored choices to `audio`.
    static void Apply(engine::Audio& audio);
};

/// The game's audio for one run: the stored switches, the music loop, the click of every button
/// and, when `hearing` (a device plays the mix), the clips made on another thread. Undone by
/// the destructor.
class GameAudioSession {
public:
    GameAudioSession(engine::Audio& audio, bool hearing);
    ~GameAudioSession();
    GameAudioSession(const GameAudioSession&) = delete;
    GameAudioSession& operator=(const GameAudioSession&) = delete;

    /// The music loop's level.
    static constexpr float kMusicGain = 0.2f;
};

} // namespace PEL::Sound
