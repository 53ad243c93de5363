/*
 * Keeps the sound and music switches in the preference store and passes them to the audio, and
 * sets that audio up for a run. A setter treats store and audio separately, so with either one
 * absent the other still gets the new choice.
 */
#include "game/sound/SoundSwitches.h"

#include "engine/audio/Audio.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/StoredKeys.h"
#include "game/sound/GameSounds.h"
#include "game/sound/SoundCues.h"

namespace PEL::Sound {
namespace {

namespace Keys = SDM::StoredKeys;

// Without a store the fallback decides by the same rule.
bool Read(std::string_view key, int fallback)
{
    const engine::PreferenceStore* store = engine::PreferenceStore::Current();
    // Anything but a stored 0 is on: a switch never goes silent by accident.
    return (store ? store->GetInt(key, fallback) : fallback) != 0;
}

void Write(std::string_view key, bool on)
{
    if (engine::PreferenceStore* store = engine::PreferenceStore::Current()) {
        store->SetInt(key, on ? 1 : 0);
        (void)store->Save();
    }
}

} // namespace

bool SoundSwitches::SoundOn() { return Read(Keys::SoundOn, Keys::SoundOnDefault); }
bool SoundSwitches::MusicOn() { return Read(Keys::MusicOn, Keys::MusicOnDefault); }

void SoundSwitches::SetSoundOn(bool on)
{
    Write(Keys::SoundOn, on);
    if (engine::Audio* audio = engine::Audio::Current()) {
        audio->SetEffectsOn(on);
    }
}

void SoundSwitches::SetMusicOn(bool on)
{
    Write(Keys::MusicOn, on);
    if (engine::Audio* audio = engine::Audio::Current()) {
        audio->SetMusicOn(on);
    }
}

void SoundSwitches::Apply(engine::Audio& audio)
{
    audio.SetEffectsOn(SoundOn());
    audio.SetMusicOn(MusicOn());
}

GameAudioSession::GameAudioSession(engine::Audio& audio, bool hearing)
{
    // The function is handed over uncalled, so this constructor does not make the samples itself.
    if (hearing) {
        audio.PrepareClips(MakeGameSounds);
    }
    // Comes before the music is named, so the audio already knows a stored "off" by then.
    SoundSwitches::Apply(audio);
    audio.SetMusic(std::string(kMusic), kMusicGain);
    engine::UiSystem::SetClickObserver([](engine::Selectable&) { Play(kButton, {.gain = 0.45f}); });
}

GameAudioSession::~GameAudioSession()
{
    // An empty observer replaces the lambda, so later clicks no longer play the button sound.
    engine::UiSystem::SetClickObserver({});
}

} // namespace PEL::Sound
