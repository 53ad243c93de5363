#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::Synth {
namespace {

constexpr double kRate = kAudioSampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

/// The shape AddTone and AddNoise share: attack, then a decay over the rest of `length`.
float Shape(double t, double length, double attack, double curve)
{
    if (curve <= 0.0) {
        // Held: the attack, then full level to the end.
        return t < attack ? static_cast<float>(t / attack) : (t < length ? 1.0f : 0.0f);
    }
    return Envelope(t, 0.0, std::min(attack, length), std::max(0.0, length - attack), curve);
}

/// One-pole filter coefficient for a cutoff.
float OnePole(double cutoffHz)
{
    return static_cast<float>(1.0 - std::exp(-kTwoPi * cutoffHz / kRate));
}

} // namespace

std::size_t Samples(double seconds)
{
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::llround(seconds * kRate));
}

SoundClip Silence(double seconds)
{
    SoundClip clip;
    clip.samples.assign(Samples(seconds), 0.0f);
    return clip;
}

float Envelope(double t, double start, double attack, double decay, double curve)
{
    const double local = t - start;
    if (local < 0.0) {
        return 0.0f;
    }
    if (local < attack) {
        return static_cast<float>(local / attack);
    }
    const double fall = local - attack;
    if (decay <= 0.0 || fall >= decay) {
        return 0.0f;
    }
    // An exponential fall scaled to reach exactly 0 at the end of the decay.
    const double x = fall / decay;
    if (curve <= 1.0) {
        return static_cast<float>(1.0 - x);
    }
    const double end = std::exp(-curve);
    return static_cast<float>((std::exp(-curve * x) - end) / (1.0 - end));
}

void AddTone(SoundClip& clip, double start, double length, double fromHz, double toHz, float gain,
             const std::vector<float>& harmonics, double attack, double curve)
{
    const std::size_t first = Samples(start);
    const std::size_t count = Samples(length);
    if (first >= clip.samples.size() || count == 0 || fromHz <= 0.0 || toHz <= 0.0) {
        return;
    }
    // Made sample by sample with running values instead of a call per value: the frequency glide
    // is a constant factor per sample, the decay a constant factor too, and the partials come from
    // the fundamental's sine and cosine (sin((k+1)x) = 2 cos(x) sin(kx) - sin((k-1)x)). The music
    // alone is some two million samples.
    const double glide = std::exp(std::log(toHz / fromHz) / (length * kRate));
    const double rise = std::min(attack, length);
    const double fallLength = std::max(0.0, length - rise);
    const auto riseSamples = static_cast<std::size_t>(rise * kRate);
    const double curveEnd = curve > 1.0 ? std::exp(-curve) : 0.0;
    const double fallStep = curve > 1.0 && fallLength > 0.0 ? std::exp(-curve / (fallLength * kRate)) : 1.0;
    double fall = 1.0;
    double hz = fromHz;
    // The fundamental as a turning unit vector (cos, sin): a held tone turns by the same angle
    // every sample; a gliding one works its angle out again each sample.
    const bool held = fromHz == toHz;
    double stepCos = std::cos(kTwoPi * hz / kRate);
    double stepSin = std::sin(kTwoPi * hz / kRate);
    double c = 1.0;
    double sn = 0.0;
    const std::size_t end = std::min(count, clip.samples.size() - first);
    for (std::size_t i = 0; i < end; ++i) {
        // The envelope: attack, then the decay (held, straight or curved).
        double level;
        if (i < riseSamples) {
            level = static_cast<double>(i) / (rise * kRate);
        } else if (curve <= 0.0) {
            level = 1.0;
        } else if (curve <= 1.0) {
            level = fallLength > 0.0 ? 1.0 - static_cast<double>(i - riseSamples) / (fallLength * kRate) : 0.0;
        } else {
            level = (fall - curveEnd) / (1.0 - curveEnd);
            fall *= fallStep;
        }
        const double twoCos = 2.0 * c;
        double previous = 0.0;
        double current = sn;
        double value = 0.0;
        for (std::size_t h = 0; h < harmonics.size(); ++h) {
            if (hz * static_cast<double>(h + 1) >= kRate * 0.45) {
                break;
            }
            value += harmonics[h] * current;
            const double next = twoCos * current - previous;
            previous = current;
            current = next;
        }
        clip.samples[first + i] += gain * static_cast<float>(value * std::max(0.0, level));
        if (!held) {
            hz *= glide;
            stepCos = std::cos(kTwoPi * hz / kRate);
            stepSin = std::sin(kTwoPi * hz / kRate);
        }
        const double turnedCos = c * stepCos - sn * stepSin;
        sn = sn * stepCos + c * stepSin;
        c = turnedCos;
        if ((i & 1023) == 1023) {
            // Rounding would slowly change its length.
            const double length = std::sqrt(c * c + sn * sn);
            c /= length;
            sn /= length;
        }
    }
}

void AddNoise(SoundClip& clip, double start, double length, float gain, double cutoffHz, double highPassHz,
              double attack, double curve, std::uint32_t seed)
{
    const std::size_t first = Samples(start);
    const std::size_t count = Samples(length);
    const float low = OnePole(cutoffHz);
    const float high = highPassHz > 0.0 ? OnePole(highPassHz) : 0.0f;
    std::uint32_t state = seed ? seed : 1u;
    float lowState = 0.0f;
    float highState = 0.0f;
    for (std::size_t i = 0; i < count && first + i < clip.samples.size(); ++i) {
        // xorshift32: cheap, and the same noise on every machine.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const float white = static_cast<float>(state) / 2147483648.0f - 1.0f;
        lowState += low * (white - lowState);
        float value = lowState;
        if (highPassHz > 0.0) {
            highState += high * (value - highState);
            value -= highState;
        }
        const double t = static_cast<double>(i) / kRate;
        clip.samples[first + i] += gain * value * Shape(t, length, attack, curve);
    }
}

void LowPass(SoundClip& clip, double cutoffHz, int passes)
{
    const float k = OnePole(cutoffHz);
    for (int pass = 0; pass < passes; ++pass) {
        float state = 0.0f;
        for (float& s : clip.samples) {
            state += k * (s - state);
            s = state;
        }
    }
}

void Normalize(SoundClip& clip, float peak)
{
    float largest = 0.0f;
    for (float s : clip.samples) {
        largest = std::max(largest, std::abs(s));
    }
    if (largest <= 0.0f) {
        return;
    }
    const float scale = peak / largest;
    for (float& s : clip.samples) {
        s *= scale;
    }
}

void FadeEdges(SoundClip& clip, double seconds)
{
    const std::size_t n = std::min(Samples(seconds), clip.samples.size() / 2);
    const std::size_t size = clip.samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(n);
        clip.samples[i] *= k;
        clip.samples[size - 1 - i] *= k;
    }
}

void MakeSeamlessLoop(SoundClip& clip, double crossfade)
{
    const std::size_t n = std::min(Samples(crossfade), clip.samples.size() / 2);
    if (n == 0) {
        return;
    }
    const std::size_t keep = clip.samples.size() - n;
    // The tail past the cut fades out over the head, which fades in: the loop's end runs on into
    // its start as if it had never been cut.
    for (std::size_t i = 0; i < n; ++i) {
        const float in = static_cast<float>(i) / static_cast<float>(n);
        clip.samples[i] = clip.samples[i] * in + clip.samples[keep + i] * (1.0f - in);
    }
    clip.samples.resize(keep);
}

void MixInto(SoundClip& target, const SoundClip& source, double start, float gain, bool wrap)
{
    const std::size_t size = target.samples.size();
    if (size == 0) {
        return;
    }
    const std::size_t first = Samples(start);
    for (std::size_t i = 0; i < source.samples.size(); ++i) {
        std::size_t at = first + i;
        if (at >= size) {
            if (!wrap) {
                return;
            }
            at %= size;
        }
        target.samples[at] += gain * source.samples[i];
    }
}

void Echo(SoundClip& clip, double delay, float feedback, float mix, bool wrap)
{
    const std::size_t size = clip.samples.size();
    const std::size_t lag = Samples(delay);
    if (size == 0 || lag == 0 || lag >= size) {
        return;
    }
    // The echoes of a loop's end land in its start, so the loop is run twice and the second pass
    // kept (its feedback has come round once).
    std::vector<float> wet(size, 0.0f);
    const int passes = wrap ? 2 : 1;
    float dark = 0.0f;
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 0; i < size; ++i) {
            float echoed = 0.0f;
            if (i >= lag) {
                echoed = wet[i - lag];
            } else if (wrap) {
                echoed = wet[size - lag + i];
            }
            // Each repeat a little darker than the one before.
            dark += 0.5f * (echoed - dark);
            wet[i] = clip.samples[i] + feedback * dark;
        }
    }
    for (std::size_t i = 0; i < size; ++i) {
        clip.samples[i] += mix * (wet[i] - clip.samples[i]);
    }
}

} // namespace engine::Synth
