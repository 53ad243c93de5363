// The cost of sound. The mixer runs on the audio device's thread, a buffer of 512 frames (10.7 ms
// of sound) at a time; what it costs there is what the game's frames never pay, but a command
// from the game waits for at most one buffer's mixing. Measured against a plain sum of the same
// clips in the same run (no glides, no pan, no limiter), so the ratio is what our mixer's
// smoothness costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/audio/Mixer.h"
#include "game/sound/GameSounds.h"

namespace {

constexpr std::size_t kBuffer = 512;

/// A busy moment of a stage: the music, the drawing tone, the rumble and five one-shots.
std::vector<std::shared_ptr<const engine::SoundClip>> BusyClips()
{
    static const engine::Audio::Bank bank = PEL::Sound::MakeGameSounds();
    std::vector<std::shared_ptr<const engine::SoundClip>> clips;
    for (const char* name : {"music", "draw", "rumble", "lavaFall", "clear", "lose", "land", "button"}) {
        clips.push_back(bank.at(name));
    }
    return clips;
}

void BM_MixBusyBuffer(benchmark::State& state)
{
    const auto clips = BusyClips();
    engine::Mixer mixer;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        // Every voice loops so the mix stays this busy for the whole run.
        mixer.Start(clips[i], {.gain = 0.3f, .rate = i == 1 ? 1.37f : 1.0f, .pan = 0.1f, .loop = true});
    }
    std::vector<float> out(2 * kBuffer);
    for (auto _ : state) {
        mixer.Render(out.data(), kBuffer);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBuffer);
}
BENCHMARK(BM_MixBusyBuffer);

/// The baseline: the same clips summed straight into the buffer.
void BM_PlainSumBaseline(benchmark::State& state)
{
    const auto clips = BusyClips();
    std::vector<std::size_t> positions(clips.size(), 0);
    std::vector<float> out(2 * kBuffer);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (std::size_t v = 0; v < clips.size(); ++v) {
            const std::vector<float>& samples = clips[v]->samples;
            std::size_t& at = positions[v];
            for (std::size_t i = 0; i < kBuffer; ++i) {
                const float s = 0.3f * samples[at];
                out[2 * i] += s;
                out[2 * i + 1] += s;
                at = at + 1 == samples.size() ? 0 : at + 1;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBuffer);
}
BENCHMARK(BM_PlainSumBaseline);

/// Making every clip of the game (done once a run, on another thread).
void BM_MakeGameSounds(benchmark::State& state)
{
    for (auto _ : state) {
        engine::Audio::Bank bank = PEL::Sound::MakeGameSounds();
        benchmark::DoNotOptimize(bank);
    }
}
BENCHMARK(BM_MakeGameSounds)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
