/*
 * Forwards sound and vibration requests to the audio and preference store that are current at the
 * moment of the call, and keeps nothing between calls. The functions for game moments add a fixed
 * gain and, for some, a pulse whose strength is read from the store just then, so a changed
 * setting counts from the next pulse.
 */
#include "game/sound/SoundCues.h"

#include "engine/platform/Haptics.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/flow/StoredKeys.h"
#include "game/sound/GameSounds.h"

namespace PEL::Sound {

using Core::Domain::HaptickPower;

engine::Audio::VoiceId Play(std::string_view name, const engine::Audio::PlayOptions& options)
{
    engine::Audio* audio = engine::Audio::Current();
    // With no current audio the result is 0, which callers can keep and hand back to Set or Stop.
    return audio ? audio->Play(name, options) : 0;
}

void Set(engine::Audio::VoiceId voice, float gain, float rate)
{
    if (engine::Audio* audio = engine::Audio::Current()) {
        audio->Set(voice, gain, rate);
    }
}

void Stop(engine::Audio::VoiceId voice, double fadeSeconds)
{
    if (engine::Audio* audio = engine::Audio::Current()) {
        audio->Stop(voice, fadeSeconds);
    }
}

float HapticStrength(HaptickPower power)
{
    switch (power) {
    case HaptickPower::Medium:
        return 0.65f;
    case HaptickPower::High:
        return 1.0f;
    case HaptickPower::Low:
    default:
        return 0.35f;
    }
}

HaptickPower StoredHaptickPower()
{
    const engine::PreferenceStore* store = engine::PreferenceStore::Current();
    const int value = store ? store->GetInt(SDM::StoredKeys::SelectedAnimal, 0) : 0;
    // A stored 1 gives Medium and 2 gives High; 0, 7 or -1 all end as Low.
    return value == 1 ? HaptickPower::Medium : value == 2 ? HaptickPower::High : HaptickPower::Low;
}

void Vibrate(std::uint32_t milliseconds)
{
    // Asking for the store's value only when there is something to vibrate.
    if (engine::Haptics::Device()) {
        engine::Haptics::Pulse(HapticStrength(StoredHaptickPower()), milliseconds);
    }
}

void Landed()
{
    Play(kLand, {.gain = 0.85f});
    Vibrate(40);
}

void HeadHit()
{
    Play(kHeadHit, {.gain = 0.9f});
    Vibrate(120);
}

void FellIntoLava()
{
    Play(kLavaFall, {.gain = 0.8f});
}

void Cleared()
{
    Play(kClear, {.gain = 0.75f});
    Vibrate(220);
}

void Refused()
{
    Play(kRefuse, {.gain = 0.6f});
}

} // namespace PEL::Sound
