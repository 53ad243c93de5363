#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/audio/SoundClip.h"

namespace engine {

/// The two groups of voices that the player can switch on and off by themselves.
enum class AudioBus : std::uint8_t { Effects = 0, Music = 1 };

/// Our own software mixer: up to kMaxVoices clips at once, each with a gain, a playback rate
/// (1 = as synthesised; a looped clip played faster sounds higher) and a pan, summed into
/// interleaved stereo float samples at kAudioSampleRate and held under 0 dBFS by a limiter.
///
/// The game's thread starts, changes and stops voices; the audio device's thread calls Render.
/// Both take one short lock, so a command never waits longer than one Render of a device buffer.
/// Gain, rate and bus changes glide over about 20 ms, so nothing clicks.
class Mixer {
public:
    /// A voice as Start returns it; 0 is no voice. Ids are never reused in a run.
    using VoiceId = std::uint32_t;

    struct VoiceParams {
        float gain = 1.0f;
        float rate = 1.0f;
        /// -1 left, 0 centre, 1 right (equal-power).
        float pan = 0.0f;
        bool loop = false;
        AudioBus bus = AudioBus::Effects;
    };

    static constexpr std::size_t kMaxVoices = 24;
    /// The limiter's ceiling: -1 dBFS.
    static constexpr float kCeiling = 0.891f;

    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    /// Starts `clip` (an empty or null clip starts nothing: 0). When every voice is busy the
    /// oldest one-shot voice makes room; when all are loops, nothing starts (0).
    VoiceId Start(std::shared_ptr<const SoundClip> clip, const VoiceParams& params);
    /// New gain and rate for a playing voice (ignored once it has ended).
    void Set(VoiceId id, float gain, float rate);
    /// Fades a voice out over `fadeSeconds` (0: at once) and ends it.
    void Stop(VoiceId id, double fadeSeconds = 0.02);
    /// Fades every voice of `bus` out.
    void StopBus(AudioBus bus, double fadeSeconds = 0.02);
    /// Whether the voice is still playing (one-shots end with their clip).
    bool IsPlaying(VoiceId id) const;
    std::size_t ActiveVoices() const;
    /// The bus's level (glides): 0 silences it without stopping its voices.
    void SetBusGain(AudioBus bus, float gain);
    void SetMasterGain(float gain);

    /// Adds nothing, writes `frames` stereo frames (2 x frames floats) of the mix into `out`.
    /// Called on the audio thread.
    void Render(float* out, std::size_t frames);

private:
    struct Voice {
        std::shared_ptr<const SoundClip> clip;
        VoiceId id = 0;
        double position = 0.0;
        float gain = 0.0f;
        float targetGain = 0.0f;
        float rate = 1.0f;
        float targetRate = 1.0f;
        float left = 0.0f;
        float right = 0.0f;
        /// Gain lost per sample while stopping (0 while playing normally).
        float fadeStep = 0.0f;
        float fade = 1.0f;
        bool loop = false;
        AudioBus bus = AudioBus::Effects;
    };

    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void BeginFade(Voice& voice, double seconds);

    mutable std::mutex _mutex;
    std::array<Voice, kMaxVoices> _voices{};
    VoiceId _nextId = 1;
    std::array<float, 2> _busGain{1.0f, 1.0f};
    std::array<float, 2> _busTarget{1.0f, 1.0f};
    float _master = 1.0f;
    /// The limiter's envelope: the largest recent absolute sample, falling slowly.
    float _envelope = 0.0f;
};

} // namespace engine
