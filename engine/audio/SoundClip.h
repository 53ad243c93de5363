#pragma once

#include <vector>

namespace engine {

/// The rate of every clip and of the mixer's output: samples a second.
inline constexpr int kAudioSampleRate = 48000;

/// One sound as mono samples in [-1, 1] at kAudioSampleRate. A clip that is played looped
/// must join its last sample to its first without a step (Synth::MakeSeamlessLoop).
struct SoundClip {
    std::vector<float> samples;
};

} // namespace engine
