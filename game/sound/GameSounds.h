#pragma once

#include <string_view>

#include "engine/audio/Audio.h"

namespace PEL::Sound {

// The game's sounds by name. The names are what the events file lists ({"type": "sound",
// "value": ...}), so tests and replays can say what a player hears.

/// The tone under the finger while a stroke grows (a loop: higher and louder as it gets longer).
inline constexpr std::string_view kDraw = "draw";
/// The stroke is let go and becomes solid.
inline constexpr std::string_view kRelease = "release";
/// The character lands on the drawing.
inline constexpr std::string_view kLand = "land";
/// The drawing hits the character's head.
inline constexpr std::string_view kHeadHit = "headHit";
/// The character falls into the lava.
inline constexpr std::string_view kLavaFall = "lavaFall";
/// The lava's low rumble while it rises (a loop).
inline constexpr std::string_view kRumble = "rumble";
/// The stage is cleared.
inline constexpr std::string_view kClear = "clear";
/// The stage is lost (the failed banner comes up).
inline constexpr std::string_view kLose = "lose";
/// Any button or switch pressed.
inline constexpr std::string_view kButton = "button";
/// A press or stroke the game refuses.
inline constexpr std::string_view kRefuse = "refuse";
/// The quiet music loop.
inline constexpr std::string_view kMusic = "music";

/// Every clip above, made by code (about 10 seconds of samples in all; run it off the main
/// thread). The same clips on every run and machine.
engine::Audio::Bank MakeGameSounds();

} // namespace PEL::Sound
