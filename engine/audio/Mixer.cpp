/*
 * Voices are mixed from mono clips into interleaved stereo, with levels and speeds moving smoothly
 * and a limiter at the end. The game's side fills, retargets or fades slots in a fixed array,
 * while Render walks the same array and does the actual gliding, fading and freeing. One mutex
 * guards both sides, and a slot is free exactly when its clip is null. An id handed out by Start
 * stays harmless after its voice has ended, because the lookup then finds nothing.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

/// Per-sample step of a one-pole glide that covers most of a change in about 20 ms.
const float kGlide = static_cast<float>(1.0 - std::exp(-1.0 / (0.007 * kAudioSampleRate)));
/// The limiter lets go over about a quarter of a second.
const float kRelease = static_cast<float>(std::exp(-1.0 / (0.25 * kAudioSampleRate)));

// Reads between two samples by linear interpolation; position must not be negative. With 4
// samples, position 3.25 gives 0.75 of sample 3 plus 0.25 of sample 0 when looped, or of silence
// when not.
float Sample(const std::vector<float>& samples, double position, bool loop)
{
    const std::size_t size = samples.size();
    const auto index = static_cast<std::size_t>(position);
    const float frac = static_cast<float>(position - static_cast<double>(index));
    const float a = index < size ? samples[index] : 0.0f;
    std::size_t next = index + 1;
    if (next >= size) {
        next = loop ? next - size : size;
    }
    const float b = next < size ? samples[next] : 0.0f;
    return a + (b - a) * frac;
}

} // namespace

// The caller must already hold _mutex: it is not recursive, so locking here would deadlock. Freed
// slots go back to id 0, which is why 0 is turned away first.
Mixer::Voice* Mixer::Find(VoiceId id)
{
    if (id == 0) {
        return nullptr;
    }
    for (Voice& voice : _voices) {
        if (voice.id == id && voice.clip) {
            return &voice;
        }
    }
    return nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const
{
    return const_cast<Mixer*>(this)->Find(id);
}

Mixer::VoiceId Mixer::Start(std::shared_ptr<const SoundClip> clip, const VoiceParams& params)
{
    if (!clip || clip->samples.empty()) {
        return 0;
    }
    std::lock_guard lock(_mutex);
    Voice* slot = nullptr;
    for (Voice& voice : _voices) {
        if (!voice.clip) {
            slot = &voice;
            break;
        }
    }
    if (!slot) {
        // The oldest one-shot makes room: it has had most of its say.
        for (Voice& voice : _voices) {
            // Ids rise with each start, so the lowest id among the one-shots is the oldest. Loops
            // are passed over, since their owner expects them to last until stopped.
            if (!voice.loop && (!slot || voice.id < slot->id)) {
                slot = &voice;
            }
        }
    }
    if (!slot) {
        return 0;
    }
    const float pan = std::clamp(params.pan, -1.0f, 1.0f);
    // Maps pan -1..1 to an angle of 0..pi/2. Centre gives pi/4, so both sides get about 0.707 and
    // the squares of the two gains still add up to 1.
    const double angle = (static_cast<double>(pan) + 1.0) * std::numbers::pi / 4.0;
    *slot = Voice{};
    slot->clip = std::move(clip);
    slot->id = _nextId++;
    // A voice starts at its full gain: a one-shot's attack is in the clip itself.
    slot->gain = slot->targetGain = std::max(0.0f, params.gain);
    // The floor keeps the position moving forward: a rate of 0 would hold a one-shot in its slot
    // for good, and a negative one would index before the clip.
    slot->rate = slot->targetRate = std::max(0.01f, params.rate);
    slot->left = static_cast<float>(std::cos(angle));
    slot->right = static_cast<float>(std::sin(angle));
    slot->loop = params.loop;
    slot->bus = params.bus;
    return slot->id;
}

// Moves the targets and leaves the current values to Render, which glides towards them sample by
// sample. A fade in progress is separate and carries on.
void Mixer::Set(VoiceId id, float gain, float rate)
{
    std::lock_guard lock(_mutex);
    if (Voice* voice = Find(id)) {
        voice->targetGain = std::max(0.0f, gain);
        voice->targetRate = std::max(0.01f, rate);
    }
}

// Needs _mutex held. A fade of 0.05 s is 2400 samples, so Render takes 1/2400 off the fade factor
// per sample; under one sample, zero and negative times included, the slot is freed at once.
void Mixer::BeginFade(Voice& voice, double seconds)
{
    const double samples = seconds * kAudioSampleRate;
    if (samples < 1.0) {
        voice = Voice{};
        return;
    }
    // A fade already under way keeps the faster of the two.
    voice.fadeStep = std::max(voice.fadeStep, static_cast<float>(1.0 / samples));
}

void Mixer::Stop(VoiceId id, double fadeSeconds)
{
    std::lock_guard lock(_mutex);
    if (Voice* voice = Find(id)) {
        BeginFade(*voice, fadeSeconds);
    }
}

void Mixer::StopBus(AudioBus bus, double fadeSeconds)
{
    std::lock_guard lock(_mutex);
    for (Voice& voice : _voices) {
        if (voice.clip && voice.bus == bus) {
            BeginFade(voice, fadeSeconds);
        }
    }
}

// A voice that is fading out still counts as playing until Render frees its slot.
bool Mixer::IsPlaying(VoiceId id) const
{
    std::lock_guard lock(_mutex);
    return Find(id) != nullptr;
}

std::size_t Mixer::ActiveVoices() const
{
    std::lock_guard lock(_mutex);
    return static_cast<std::size_t>(
        std::count_if(_voices.begin(), _voices.end(), [](const Voice& voice) { return voice.clip != nullptr; }));
}

void Mixer::SetBusGain(AudioBus bus, float gain)
{
    std::lock_guard lock(_mutex);
    _busTarget[static_cast<std::size_t>(bus)] = std::max(0.0f, gain);
}

void Mixer::SetMasterGain(float gain)
{
    std::lock_guard lock(_mutex);
    _master = std::max(0.0f, gain);
}

void Mixer::Render(float* out, std::size_t frames)
{
    // Voices add into the buffer, so it has to start at zero; this also yields silence when no
    // voice plays.
    std::fill(out, out + 2 * frames, 0.0f);
    std::lock_guard lock(_mutex);

    // 1. Each voice adds itself, with its gain and rate gliding towards their targets.
    for (Voice& voice : _voices) {
        if (!voice.clip) {
            continue;
        }
        const std::vector<float>& samples = voice.clip->samples;
        const double size = static_cast<double>(samples.size());
        const std::size_t bus = static_cast<std::size_t>(voice.bus);
        // A local copy, so that several voices on one bus all glide from the same starting level.
        // Advancing the member here would move it once per voice and make the glide faster with
        // more voices.
        float busGain = _busGain[bus];
        const float busTarget = _busTarget[bus];
        for (std::size_t i = 0; i < frames; ++i) {
            voice.gain += kGlide * (voice.targetGain - voice.gain);
            voice.rate += kGlide * (voice.targetRate - voice.rate);
            busGain += kGlide * (busTarget - busGain);
            if (voice.fadeStep > 0.0f) {
                voice.fade -= voice.fadeStep;
                if (voice.fade <= 0.0f) {
                    // Resetting the slot drops its hold on the clip, and samples may refer to
                    // freed memory from here on, so the loop must be left at once.
                    voice = Voice{};
                    break;
                }
            }
            const float value = Sample(samples, voice.position, voice.loop) * voice.gain * voice.fade * busGain;
            out[2 * i] += value * voice.left;
            out[2 * i + 1] += value * voice.right;
            voice.position += voice.rate;
            if (voice.position >= size) {
                if (!voice.loop) {
                    voice = Voice{};
                    break;
                }
                // The remainder keeps the fraction, so the pitch stays even across the seam: 102.5
                // in a clip of 100 goes on at 2.5. It also copes with a step longer than the clip.
                voice.position = std::fmod(voice.position, size);
            }
        }
    }
    // The buses glide by one buffer's worth whether or not a voice used them.
    for (std::size_t bus = 0; bus < _busGain.size(); ++bus) {
        // The closed form of the per-sample glide above: after n steps (1 - kGlide)^n of the
        // distance is left. For 512 frames that is about 0.22, so the bus ends where the local
        // copies did.
        const float keep = std::pow(1.0f - kGlide, static_cast<float>(frames));
        _busGain[bus] = _busTarget[bus] + (_busGain[bus] - _busTarget[bus]) * keep;
    }

    // 2. Master gain and the limiter: the envelope is never below the sample it follows, so the
    // scaled sample never exceeds the ceiling.
    for (std::size_t i = 0; i < frames; ++i) {
        float& left = out[2 * i];
        float& right = out[2 * i + 1];
        left *= _master;
        right *= _master;
        const float peak = std::max(std::abs(left), std::abs(right));
        // Rises at once with a peak and falls slowly after it, so the gain does not jump back
        // between loud samples.
        _envelope = std::max(peak, _envelope * kRelease);
        if (_envelope > kCeiling) {
            // Both sides share one scale, which keeps the pan intact. A peak of 1.782 gives 0.5
            // and lands on 0.891.
            const float scale = kCeiling / _envelope;
            left *= scale;
            right *= scale;
        }
    }
}

} // namespace engine
