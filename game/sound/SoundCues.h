#pragma once

#include <cstdint>
#include <string_view>

#include "engine/audio/Audio.h"
#include "game/flow/HaptickPower.h"

namespace PEL::Sound {

/// Plays one of the game's sounds (GameSounds.h) through the run's audio; nothing without one.
engine::Audio::VoiceId Play(std::string_view name, const engine::Audio::PlayOptions& options = {});
/// Changes or ends a looped sound Play started (0 is ignored).
void Set(engine::Audio::VoiceId voice, float gain, float rate);
void Stop(engine::Audio::VoiceId voice, double fadeSeconds = 0.05);

/// Vibration strength of each stored haptic power: Low 0.35, Medium 0.65, High 1.
float HapticStrength(Core::Domain::HaptickPower power);
/// The haptic power in the store ("SelectedAnimal"): Low when absent or not one of the three.
Core::Domain::HaptickPower StoredHaptickPower();
/// A vibration of `milliseconds` at the stored power, where the device has one.
void Vibrate(std::uint32_t milliseconds);

// The moments the game marks with a sound (and some with a vibration).

/// The character lands on the drawing: a thud and a short vibration.
void Landed();
/// The drawing hits the head: a knock and a firm vibration.
void HeadHit();
/// The character falls into the lava: a sizzle.
void FellIntoLava();
/// The stage is cleared: the jingle and a long vibration.
void Cleared();
/// A press or stroke the game refuses.
void Refused();

} // namespace PEL::Sound
