#include "game/sound/GameSounds.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/Synth.h"

namespace PEL::Sound {
namespace {

namespace Synth = engine::Synth;
using engine::SoundClip;

/// Frequency of a note by semitones from A4 (440 Hz).
double Note(int semitones)
{
    return 440.0 * std::pow(2.0, semitones / 12.0);
}

// Effects peak at this level; their gains in the game set how loud each is against the others.
constexpr float kPeak = 0.7f;

SoundClip Finish(SoundClip clip, float peak = kPeak)
{
    Synth::Normalize(clip, peak);
    Synth::FadeEdges(clip);
    return clip;
}

/// The drawing tone: a soft, slightly hollow tone with a slow shimmer. 0.5 s holds a whole number
/// of cycles of every partial and of the shimmer, so the loop has no seam; the game raises its
/// pitch by playing it faster.
SoundClip DrawTone()
{
    constexpr double kLength = 0.5;
    constexpr double kBase = 330.0; // 165 cycles in the loop
    SoundClip clip = Synth::Silence(kLength);
    const std::size_t n = clip.samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / engine::kAudioSampleRate;
        const double phase = 2.0 * 3.141592653589793 * kBase * t;
        const double shimmer = 0.85 + 0.15 * std::sin(2.0 * 3.141592653589793 * 4.0 * t);
        clip.samples[i] = static_cast<float>(shimmer * (std::sin(phase) + 0.28 * std::sin(2.0 * phase) +
                                                         0.10 * std::sin(3.0 * phase)));
    }
    Synth::Normalize(clip, kPeak);
    return clip;
}

SoundClip Release()
{
    SoundClip clip = Synth::Silence(0.22);
    Synth::AddTone(clip, 0.0, 0.2, 880.0, 440.0, 0.8f, {1.0f, 0.35f, 0.15f}, 0.002, 4.0);
    Synth::AddNoise(clip, 0.0, 0.04, 0.4f, 6000.0, 1500.0, 0.001, 5.0, 7);
    return Finish(clip);
}

SoundClip Land()
{
    SoundClip clip = Synth::Silence(0.3);
    Synth::AddTone(clip, 0.0, 0.28, 150.0, 55.0, 1.0f, {1.0f, 0.25f}, 0.002, 4.0);
    Synth::AddNoise(clip, 0.0, 0.08, 0.6f, 900.0, 0.0, 0.001, 5.0, 11);
    return Finish(clip);
}

SoundClip HeadHit()
{
    SoundClip clip = Synth::Silence(0.35);
    Synth::AddTone(clip, 0.0, 0.32, 620.0, 360.0, 0.8f, {1.0f, 0.0f, 0.45f, 0.0f, 0.2f}, 0.001, 3.5);
    Synth::AddTone(clip, 0.0, 0.12, 180.0, 90.0, 0.7f, {1.0f}, 0.001, 4.0);
    Synth::AddNoise(clip, 0.0, 0.05, 0.5f, 5000.0, 800.0, 0.001, 5.0, 13);
    return Finish(clip);
}

SoundClip LavaFall()
{
    SoundClip clip = Synth::Silence(1.1);
    // A sizzle that hangs on, over a sinking gloop.
    Synth::AddNoise(clip, 0.0, 1.1, 0.7f, 7000.0, 1800.0, 0.02, 2.5, 17);
    Synth::AddTone(clip, 0.0, 0.45, 240.0, 70.0, 0.9f, {1.0f, 0.3f}, 0.004, 3.0);
    return Finish(clip);
}

/// The lava's rumble: dark noise over a 45 Hz hum with a slow swell. 2 s after the cross-fade,
/// with whole cycles of the hum and the swell.
SoundClip Rumble()
{
    SoundClip clip = Synth::Silence(2.3);
    Synth::AddNoise(clip, 0.0, 2.3, 1.0f, 140.0, 25.0, 0.0, 0.0, 19);
    // Two more passes: a rumble with no hiss over it.
    Synth::LowPass(clip, 220.0, 2);
    const std::size_t n = clip.samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / engine::kAudioSampleRate;
        const double swell = 0.75 + 0.25 * std::sin(2.0 * 3.141592653589793 * 1.0 * t);
        clip.samples[i] = static_cast<float>(swell * (clip.samples[i] * 6.0 +
                                                      0.35 * std::sin(2.0 * 3.141592653589793 * 45.0 * t)));
    }
    Synth::MakeSeamlessLoop(clip, 0.3);
    Synth::Normalize(clip, kPeak);
    return clip;
}

/// A bell-like partial set for the jingles.
const std::vector<float> kBell{1.0f, 0.45f, 0.22f, 0.1f};

SoundClip Clear()
{
    SoundClip clip = Synth::Silence(1.4);
    // C major up to the octave, then the chord rings.
    const int notes[] = {3, 7, 10, 15};
    for (int i = 0; i < 4; ++i) {
        Synth::AddTone(clip, 0.1 * i, 0.9, Note(notes[i]), Note(notes[i]), 0.5f, kBell, 0.004, 3.5);
    }
    Synth::AddTone(clip, 0.42, 0.95, Note(15), Note(15), 0.35f, kBell, 0.01, 3.0);
    Synth::AddTone(clip, 0.42, 0.95, Note(10), Note(10), 0.25f, kBell, 0.01, 3.0);
    Synth::Echo(clip, 0.11, 0.3, 0.35f, false);
    return Finish(clip);
}

SoundClip Lose()
{
    SoundClip clip = Synth::Silence(1.5);
    // Falling minor steps, the last one sagging.
    const int notes[] = {-2, -5, -9};
    for (int i = 0; i < 3; ++i) {
        Synth::AddTone(clip, 0.22 * i, 0.5, Note(notes[i]), Note(notes[i]), 0.5f, {1.0f, 0.5f, 0.25f, 0.12f},
                       0.01, 2.5);
    }
    Synth::AddTone(clip, 0.66, 0.8, Note(-12), Note(-14), 0.5f, {1.0f, 0.5f, 0.25f, 0.12f}, 0.01, 2.0);
    Synth::Echo(clip, 0.13, 0.25, 0.3f, false);
    return Finish(clip);
}

SoundClip Button()
{
    SoundClip clip = Synth::Silence(0.07);
    Synth::AddTone(clip, 0.0, 0.06, 1500.0, 1100.0, 0.7f, {1.0f, 0.2f}, 0.001, 6.0);
    Synth::AddNoise(clip, 0.0, 0.015, 0.4f, 8000.0, 2000.0, 0.0005, 5.0, 23);
    return Finish(clip);
}

SoundClip Refuse()
{
    SoundClip clip = Synth::Silence(0.26);
    // Two short low buzzes: odd partials only, a hollow "nuh-uh".
    for (int i = 0; i < 2; ++i) {
        Synth::AddTone(clip, 0.12 * i, 0.1, 196.0, 185.0, 0.6f, {1.0f, 0.0f, 0.33f, 0.0f, 0.2f, 0.0f, 0.14f}, 0.003,
                       2.0);
    }
    return Finish(clip);
}

/// The music: eight seconds of four slow chords (A minor, F, C, G) on a soft pad with a plucked
/// figure over it and a little echo, folded so the loop runs on without a seam.
SoundClip Music()
{
    constexpr double kBar = 2.0;
    constexpr double kLength = 4 * kBar;
    SoundClip clip = Synth::Silence(kLength);
    const int chords[4][3] = {{-12, -9, -5}, {-16, -12, -9}, {-9, -5, -2}, {-14, -10, -7}};
    const std::vector<float> pad{1.0f, 0.3f, 0.12f};
    const std::vector<float> pluck{1.0f, 0.5f, 0.2f, 0.08f};
    for (int bar = 0; bar < 4; ++bar) {
        const double start = bar * kBar;
        // The pad swells in and out over its bar and a little past it; the overlap wraps.
        for (int voice = 0; voice < 3; ++voice) {
            SoundClip note = Synth::Silence(kBar + 0.4);
            const double hz = Note(chords[bar][voice]);
            Synth::AddTone(note, 0.0, kBar + 0.4, hz, hz, 0.22f, pad, 0.6, 1.5);
            Synth::MixInto(clip, note, start, 1.0f, true);
        }
        Synth::AddTone(clip, start, 0.5, Note(chords[bar][0] - 12), Note(chords[bar][0] - 12), 0.3f, pad, 0.02, 2.0);
        // Eighth notes up and down the chord, an octave higher.
        const int figure[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int step = 0; step < 8; ++step) {
            SoundClip note = Synth::Silence(0.45);
            const double hz = Note(chords[bar][figure[step]] + 12);
            Synth::AddTone(note, 0.0, 0.45, hz, hz, step % 4 == 0 ? 0.2f : 0.13f, pluck, 0.003, 4.0);
            Synth::MixInto(clip, note, start + step * kBar / 8.0, 1.0f, true);
        }
    }
    Synth::Echo(clip, 0.375, 0.35, 0.3f, true);
    Synth::Normalize(clip, kPeak);
    return clip;
}

void Put(engine::Audio::Bank& bank, std::string_view name, SoundClip clip)
{
    bank.emplace(std::string(name), std::make_shared<const SoundClip>(std::move(clip)));
}

} // namespace

engine::Audio::Bank MakeGameSounds()
{
    engine::Audio::Bank bank;
    Put(bank, kDraw, DrawTone());
    Put(bank, kRelease, Release());
    Put(bank, kLand, Land());
    Put(bank, kHeadHit, HeadHit());
    Put(bank, kLavaFall, LavaFall());
    Put(bank, kRumble, Rumble());
    Put(bank, kClear, Clear());
    Put(bank, kLose, Lose());
    Put(bank, kButton, Button());
    Put(bank, kRefuse, Refuse());
    Put(bank, kMusic, Music());
    return bank;
}

} // namespace PEL::Sound
