#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/SoundClip.h"

namespace engine::Synth {

// Small building blocks for sounds made by code: a clip is a buffer of mono samples that these
// functions add to, shape and finish. Times are seconds, frequencies hertz, all at
// kAudioSampleRate. Everything is deterministic (the noise has a fixed seed).

/// Samples in `seconds` (rounded to the nearest sample, at least 0).
std::size_t Samples(double seconds);

/// A clip of `seconds` of silence.
SoundClip Silence(double seconds);

/// Attack-decay envelope: 0 at `start`, rising linearly to 1 over `attack`, then falling to 0
/// over `decay` along a curve of `curve` (1 linear, larger falls faster at first). 0 outside.
float Envelope(double t, double start, double attack, double decay, double curve = 3.0);

/// Adds a tone to `clip` from `start` for `length` seconds: its frequency glides exponentially
/// from `fromHz` to `toHz`, with `harmonics` amplitudes (index 0 the fundamental), shaped by an
/// attack of `attack` and an exponential-curve decay over the rest of `length` (a `curve` of 0 or
/// less holds the level instead: no decay). Harmonics at or
/// above half the sample rate are left out (no aliasing).
void AddTone(SoundClip& clip, double start, double length, double fromHz, double toHz, float gain,
             const std::vector<float>& harmonics, double attack = 0.004, double curve = 3.0);

/// Adds white noise through a one-pole low-pass at `cutoffHz` (and a high-pass at `highPassHz`
/// when above 0), shaped like AddTone.
void AddNoise(SoundClip& clip, double start, double length, float gain, double cutoffHz, double highPassHz = 0.0,
              double attack = 0.004, double curve = 3.0, std::uint32_t seed = 1);

/// Runs the clip through a one-pole low-pass at `cutoffHz`, `passes` times (each pass takes
/// another 6 dB an octave off above the cutoff).
void LowPass(SoundClip& clip, double cutoffHz, int passes = 1);

/// Scales the clip so that its largest absolute sample is `peak` (a silent clip stays silent).
void Normalize(SoundClip& clip, float peak);

/// Fades the first and last `seconds` linearly to 0, so the clip starts and ends without a step.
void FadeEdges(SoundClip& clip, double seconds = 0.002);

/// Makes a clip loop without a step: its last `crossfade` seconds are blended into its first and
/// then cut off (the clip gets that much shorter).
void MakeSeamlessLoop(SoundClip& clip, double crossfade);

/// Mixes `source` into `target` from `start` seconds; what runs past the end wraps to the
/// beginning when `wrap` is set (a loop's tails fold into its start), else is cut.
void MixInto(SoundClip& target, const SoundClip& source, double start, float gain, bool wrap);

/// A simple feedback echo over the clip (delay `delay` seconds, `feedback` per repeat), folded
/// around like a loop when `wrap` is set: gives a loop room without an audible seam.
void Echo(SoundClip& clip, double delay, float feedback, float mix, bool wrap);

} // namespace engine::Synth
