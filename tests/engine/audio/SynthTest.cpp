#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/Synth.h"

namespace {

namespace Synth = engine::Synth;

float Peak(const engine::SoundClip& clip)
{
    float peak = 0.0f;
    for (float s : clip.samples) {
        peak = std::max(peak, std::abs(s));
    }
    return peak;
}

TEST(SynthTest, EnvelopeRisesThenFallsToZeroAtItsEnd)
{
    struct Case {
        double t;
        double curve;
        float expected;
    };
    // attack 0.1 from 1.0, decay 0.4
    const Case cases[] = {
        {0.99, 3.0, 0.0f}, {1.0, 3.0, 0.0f},  {1.05, 3.0, 0.5f}, {1.1, 3.0, 1.0f},
        {1.3, 1.0, 0.5f},  {1.5, 3.0, 0.0f},  {1.5, 1.0, 0.0f},  {2.0, 3.0, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Synth::Envelope(c.t, 1.0, 0.1, 0.4, c.curve), c.expected, 1e-4) << "t " << c.t << " curve " << c.curve;
    }
    // The curved fall drops faster at first than the straight one, and never goes up.
    EXPECT_LT(Synth::Envelope(1.2, 1.0, 0.1, 0.4, 3.0), Synth::Envelope(1.2, 1.0, 0.1, 0.4, 1.0));
    float last = 1.0f;
    for (double t = 1.1; t < 1.5; t += 0.01) {
        const float e = Synth::Envelope(t, 1.0, 0.1, 0.4, 3.0);
        EXPECT_LE(e, last + 1e-6f);
        last = e;
    }
}

TEST(SynthTest, ToneHasItsPitchAndLeavesOutPartialsAboveHalfTheRate)
{
    // A held 1 kHz tone crosses zero upwards 1000 times a second.
    engine::SoundClip clip = Synth::Silence(1.0);
    Synth::AddTone(clip, 0.0, 1.0, 1000.0, 1000.0, 0.5f, {1.0f}, 0.0, 0.0);
    int crossings = 0;
    for (std::size_t i = 1; i < clip.samples.size(); ++i) {
        crossings += clip.samples[i - 1] < 0.0f && clip.samples[i] >= 0.0f;
    }
    EXPECT_NEAR(crossings, 1000, 2);

    // At 15 kHz the second partial (30 kHz) would fold back below 24 kHz: only the fundamental
    // is there, so the tone is as loud as the fundamental alone.
    engine::SoundClip high = Synth::Silence(0.1);
    Synth::AddTone(high, 0.0, 0.1, 15000.0, 15000.0, 0.5f, {1.0f, 1.0f}, 0.0, 0.0);
    EXPECT_NEAR(Peak(high), 0.5f, 0.01f);
}

TEST(SynthTest, LowPassKeepsLowTonesAndTakesHighOnesDown)
{
    struct Case {
        double hz;
        float low;
        float high;
    };
    // Through two passes at 200 Hz: 50 Hz keeps almost all of itself, 8 kHz keeps almost nothing.
    for (const Case c : {Case{50.0, 0.85f, 1.0f}, Case{8000.0, 0.0f, 0.01f}}) {
        engine::SoundClip clip = Synth::Silence(0.5);
        Synth::AddTone(clip, 0.0, 0.5, c.hz, c.hz, 1.0f, {1.0f}, 0.0, 0.0);
        Synth::LowPass(clip, 200.0, 2);
        // The second half, past the filter's start.
        float peak = 0.0f;
        for (std::size_t i = clip.samples.size() / 2; i < clip.samples.size(); ++i) {
            peak = std::max(peak, std::abs(clip.samples[i]));
        }
        EXPECT_GE(peak, c.low) << c.hz << " Hz";
        EXPECT_LE(peak, c.high) << c.hz << " Hz";
    }
}

TEST(SynthTest, NormalizeSetsThePeakAndLeavesSilenceSilent)
{
    engine::SoundClip clip = Synth::Silence(0.1);
    Synth::AddNoise(clip, 0.0, 0.1, 0.3f, 2000.0);
    Synth::Normalize(clip, 0.7f);
    EXPECT_FLOAT_EQ(Peak(clip), 0.7f);

    engine::SoundClip silent = Synth::Silence(0.1);
    Synth::Normalize(silent, 0.7f);
    EXPECT_EQ(Peak(silent), 0.0f);
}

TEST(SynthTest, SeamlessLoopJoinsItsEndToItsStart)
{
    // A noise bed: cut anywhere, the last sample and the first would jump.
    engine::SoundClip clip = Synth::Silence(1.0);
    Synth::AddNoise(clip, 0.0, 1.0, 1.0f, 300.0, 0.0, 0.0, 0.0, 5);
    Synth::MakeSeamlessLoop(clip, 0.1);
    ASSERT_EQ(clip.samples.size(), Synth::Samples(0.9));
    // The step across the join is no larger than the steps inside the clip.
    float largestStep = 0.0f;
    for (std::size_t i = 1; i < clip.samples.size(); ++i) {
        largestStep = std::max(largestStep, std::abs(clip.samples[i] - clip.samples[i - 1]));
    }
    EXPECT_LE(std::abs(clip.samples.front() - clip.samples.back()), largestStep);
}

TEST(SynthTest, MixIntoWrapsOrCutsWhatRunsPastTheEnd)
{
    engine::SoundClip note;
    note.samples = {1.0f, 1.0f, 1.0f, 1.0f};
    for (bool wrap : {true, false}) {
        engine::SoundClip target;
        target.samples.assign(6, 0.0f);
        Synth::MixInto(target, note, 4.0 / engine::kAudioSampleRate, 0.5f, wrap);
        const std::vector<float> expected =
            wrap ? std::vector<float>{0.5f, 0.5f, 0, 0, 0.5f, 0.5f} : std::vector<float>{0, 0, 0, 0, 0.5f, 0.5f};
        EXPECT_EQ(target.samples, expected) << (wrap ? "wrapped" : "cut");
    }
}

} // namespace
