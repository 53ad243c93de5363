/*
 * Checks the mixer by its output: a test starts clips of known shape, renders some frames and
 * compares single samples with levels worked out by hand. The buffer is interleaved stereo, so
 * frame i has its left sample at 2 * i and its right one at 2 * i + 1. Voices are followed through
 * the ids that Start returns, where 0 means that nothing was started. Time is counted in frames at
 * 48 kHz, so 4800 frames are 100 ms.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/Mixer.h"

namespace {

using engine::AudioBus;
using engine::Mixer;
using engine::SoundClip;

// A flat clip makes the output show gain, pan, fade and limiting directly: a change in level can't
// come from the clip itself.
std::shared_ptr<const SoundClip> Constant(float value, std::size_t samples)
{
    auto clip = std::make_shared<SoundClip>();
    clip->samples.assign(samples, value);
    return clip;
}

/// A clip whose sample i is i / size / 2 (under the limiter's ceiling): where the mixer reads it
/// shows how far it has got.
std::shared_ptr<const SoundClip> Ramp(std::size_t samples)
{
    auto clip = std::make_shared<SoundClip>();
    for (std::size_t i = 0; i < samples; ++i) {
        clip->samples.push_back(0.5f * static_cast<float>(i) / static_cast<float>(samples));
    }
    return clip;
}

std::vector<float> Render(Mixer& mixer, std::size_t frames)
{
    // Prefilled with a value no test expects, so a frame that the mixer leaves unwritten fails the
    // checks instead of passing as silence.
    std::vector<float> out(2 * frames, -9.0f);
    mixer.Render(out.data(), frames);
    return out;
}

float Peak(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float s : samples) {
        peak = std::max(peak, std::abs(s));
    }
    return peak;
}

TEST(MixerTest, OneShotPlaysItsClipCentredAndEnds)
{
    Mixer mixer;
    const Mixer::VoiceId id = mixer.Start(Constant(0.5f, 100), {.gain = 0.8f});
    ASSERT_NE(id, 0u);
    // Renders 50 frames more than the clip has: frame 98 is still at full level, 0.5 * 0.8 * 0.707
    // = 0.283, and frame 120 must be exactly zero.
    const std::vector<float> out = Render(mixer, 150);
    // Equal-power centre: each side at cos(45 degrees).
    const float side = 0.5f * 0.8f * std::sqrt(0.5f);
    EXPECT_NEAR(out[0], side, 1e-4f);
    EXPECT_NEAR(out[1], side, 1e-4f);
    EXPECT_NEAR(out[2 * 98], side, 1e-4f);
    EXPECT_EQ(out[2 * 120], 0.0f);
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_EQ(mixer.ActiveVoices(), 0u);
}

TEST(MixerTest, PanPutsAVoiceOnOneSide)
{
    Mixer mixer;
    mixer.Start(Constant(0.5f, 100), {.pan = -1.0f});
    const std::vector<float> out = Render(mixer, 10);
    EXPECT_NEAR(out[0], 0.5f, 1e-4f);
    EXPECT_NEAR(out[1], 0.0f, 1e-4f);
}

TEST(MixerTest, LoopWrapsAndRateSetsHowFastTheClipIsRead)
{
    struct Case {
        float rate;
        /// Where the ramp is read after 150 frames (as a fraction of the clip).
        float expected;
    };
    // Frame 150 reads sample 150 * rate, wrapped at 100: 150 gives 50, 300 gives 0 and 75 stays
    // 75.
    for (const Case c : {Case{1.0f, 0.5f}, Case{2.0f, 0.0f}, Case{0.5f, 0.75f}}) {
        Mixer mixer;
        const Mixer::VoiceId id = mixer.Start(Ramp(100), {.rate = c.rate, .pan = -1.0f, .loop = true});
        const std::vector<float> out = Render(mixer, 151);
        // Neighbouring ramp samples differ by 0.005, so the tolerance allows an error of about one
        // sample in the read position.
        EXPECT_NEAR(out[2 * 150], 0.5f * c.expected, 0.006f) << "rate " << c.rate;
        EXPECT_TRUE(mixer.IsPlaying(id)) << "rate " << c.rate;
    }
}

TEST(MixerTest, StopFadesOutThenEndsTheVoice)
{
    Mixer mixer;
    // The voice loops, so nothing but Stop can end it.
    const Mixer::VoiceId id = mixer.Start(Constant(0.5f, 48000), {.loop = true});
    Render(mixer, 10);
    mixer.Stop(id, 0.01); // 480 samples
    const std::vector<float> out = Render(mixer, 1000);
    EXPECT_GT(out[2 * 100], 0.0f);
    EXPECT_LT(out[2 * 400], out[2 * 100]);
    EXPECT_EQ(out[2 * 500], 0.0f);
    EXPECT_FALSE(mixer.IsPlaying(id));
}

TEST(MixerTest, SetAndBusGainGlideWithoutAJump)
{
    Mixer mixer;
    const Mixer::VoiceId id = mixer.Start(Constant(0.5f, 48000), {.pan = -1.0f, .loop = true});
    Render(mixer, 10);
    mixer.Set(id, 0.0f, 1.0f);
    std::vector<float> out = Render(mixer, 4800);
    // No step larger than a small fraction of the level, and silent well within 100 ms.
    for (std::size_t i = 1; i < 4800; ++i) {
        // Dropping from 0.5 to 0 in one frame would be a step of 0.5, fifty times the limit.
        ASSERT_LT(std::abs(out[2 * i] - out[2 * i - 2]), 0.01f) << "frame " << i;
    }
    EXPECT_LT(std::abs(out[2 * 4799]), 1e-3f);

    Mixer music;
    music.Start(Constant(0.5f, 48000), {.pan = -1.0f, .loop = true, .bus = AudioBus::Music});
    music.Start(Constant(0.25f, 48000), {.pan = -1.0f, .loop = true, .bus = AudioBus::Effects});
    // With both buses open the left side would carry 0.75; with the music at zero the 0.25 of the
    // effects remains.
    music.SetBusGain(AudioBus::Music, 0.0f);
    out = Render(music, 4800);
    EXPECT_NEAR(out[2 * 4799], 0.25f, 1e-3f) << "the effects play on";
}

TEST(MixerTest, LimiterKeepsTheMixUnderItsCeiling)
{
    Mixer mixer;
    for (int i = 0; i < 10; ++i) {
        // Ten voices at 0.7 on the left add up to 7.0, far over the ceiling. The lower bound below
        // also fails a limiter that just mutes the mix.
        mixer.Start(Constant(0.7f, 4800), {.pan = -1.0f});
    }
    const std::vector<float> out = Render(mixer, 4800);
    EXPECT_LE(Peak(out), Mixer::kCeiling + 1e-6f);
    EXPECT_GT(Peak(out), 0.8f * Mixer::kCeiling);
}

TEST(MixerTest, FullMixerMakesRoomFromTheOldestOneShotOnly)
{
    Mixer mixer;
    std::vector<Mixer::VoiceId> ids;
    for (std::size_t i = 0; i < Mixer::kMaxVoices; ++i) {
        // Voice 0 is the one that doesn't loop, which makes it the one that may be replaced.
        ids.push_back(mixer.Start(Constant(0.1f, 1000), {.loop = i > 0}));
    }
    const Mixer::VoiceId extra = mixer.Start(Constant(0.1f, 1000), {});
    EXPECT_NE(extra, 0u);
    EXPECT_FALSE(mixer.IsPlaying(ids[0])) << "the one one-shot made room";
    EXPECT_TRUE(mixer.IsPlaying(ids[1]));
    // Now every voice but the new one loops; the new one goes next, then nothing is left to take.
    EXPECT_NE(mixer.Start(Constant(0.1f, 1000), {.loop = true}), 0u);
    EXPECT_FALSE(mixer.IsPlaying(extra));
    EXPECT_EQ(mixer.Start(Constant(0.1f, 1000), {}), 0u);
    EXPECT_EQ(mixer.ActiveVoices(), Mixer::kMaxVoices);
}

TEST(MixerTest, NothingStartsWithoutSamples)
{
    Mixer mixer;
    EXPECT_EQ(mixer.Start(nullptr, {}), 0u);
    EXPECT_EQ(mixer.Start(std::make_shared<SoundClip>(), {}), 0u);
    // No voice has either id, so both calls must leave the mixer silent.
    mixer.Set(0, 1.0f, 1.0f);
    mixer.Stop(12345);
    EXPECT_EQ(Peak(Render(mixer, 64)), 0.0f);
}

} // namespace
