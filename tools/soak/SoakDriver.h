#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/RunDriver.h"
#include "engine/input/ReplayScript.h"
#include "engine/scene/Object.h"
#include "game/core/PelorinGamePhase.h"

namespace soak {

/// The engine's queues and listener lists a loop may leave entries in, by name.
inline constexpr const char* kQueueNames[] = {
    "timers", "tweens", "tasks", "routines", "every-frame listeners", "scene-loaded listeners",
    "active-scene listeners", "pause listeners", "physics bodies", "physics colliders", "physics joints",
};
inline constexpr std::size_t kQueues = std::size(kQueueNames);

/// What the soak samples at the start of every stage loop.
struct Sample {
    std::size_t gameObjects = 0;
    std::size_t components = 0;
    std::size_t subscriptions = 0;
    /// Bytes of heap in use (engine::HeapInUse).
    std::size_t heap = 0;
    /// Entries in each of the queues of kQueueNames.
    std::array<std::size_t, kQueues> queues{};
};

/// The ways a stage loop ends, as a player and a developer end them. The soak plays them in turn.
enum class LoopKind {
    /// The stage's clear stroke, then "Next" on the clear screen.
    Clear,
    /// The stage's losing stroke, then "Retry" on the failed screen.
    Lose,
    /// The debug controls' "Next" before anything is drawn.
    DebugNext,
    /// The clear stroke as a flat ribbon, then the result screen's button.
    ClearRibbon,
    /// The debug controls' "Prev".
    DebugPrevious,
    /// The losing stroke as a square tube, then "Retry".
    LoseSquare,
    /// The debug window opened and closed with OK, which reloads the scene (every fifth time
    /// "Clear all data" instead, which also reloads).
    DebugReload,
    /// The clear stroke, then the debug controls' "Next" while the character is on it.
    NextMidPlay,
    /// The losing stroke as a flat ribbon, then the debug window's OK while the lava has the
    /// character and the failed screen is still to come.
    ReloadMidLoss,
    /// The debug window opened and closed with "Close" (no reload), then the clear stroke as a
    /// round tube and the result screen's button.
    WindowThenClear,
};
inline constexpr int kLoopKinds = 10;
const char* LoopKindName(LoopKind kind);

struct Settings {
    /// Stage loops to play: each ends in a reload of the game scene.
    int stages = 2000;
    /// Loops before the figures are taken as the baseline.
    int warmup = 50;
    /// Loops between progress lines (0: none).
    int progressEvery = 100;
    /// Largest heap growth from the baseline to the last sample.
    std::size_t heapLimit = 1024 * 1024;
    /// Frames one loop may take before the soak calls it stuck (a minute of game time).
    std::int64_t loopFrameLimit = 60 * 60;
};

/// Plays the real game scene loop after loop, headless, and watches the live figures: after the
/// warm-up, the live game objects, components and subscriptions at the start of each loop must
/// equal the baseline, and the heap may not grow by more than the limit over the run. The engine's
/// queues may hold what the last loop left to run out (a timer that outlives its scene is allowed)
/// and the physics world holds the current stage's colliders, so each queue must equal its figure
/// at the first start of the same stage after the same kind of loop after the warm-up.
class SoakDriver final : public app::RunDriver {
public:
    explicit SoakDriver(Settings settings);
    ~SoakDriver() override;
    SoakDriver(const SoakDriver&) = delete;
    SoakDriver& operator=(const SoakDriver&) = delete;

    void Start(app::RunContext& run) override;
    bool AfterFrame(app::RunContext& run) override;
    void Clicked(const std::string& path, bool clicked) override;

    /// Empty once the soak passed; otherwise every reason it failed.
    const std::vector<std::string>& Failures() const { return _failures; }
    /// The figures and outcomes, for the console.
    std::string Report(double seconds) const;
    int LoopsPlayed() const { return _loop; }
    std::int64_t FramesPlayed() const { return _frames; }

private:
    struct Step {
        enum class Kind { Stroke, WaitPhase, WaitFrames, Click, ClickResult };
        Kind kind;
        /// Stroke: "clear" or "lose"; Click: the object path.
        std::string what;
        std::vector<PEL::Definition::PelorinGamePhase> phases;
        std::int64_t frames = 0;
    };
    struct Outcomes {
        int cleared = 0;
        int lost = 0;
    };

    void BeginLoop(app::RunContext& run, std::int64_t frame);
    /// Works on the current step; true when it is done and the next one may start.
    bool RunStep(app::RunContext& run, Step& step, std::int64_t frame);
    bool Ready(app::RunContext& run, const std::string& path) const;
    std::optional<PEL::Definition::PelorinGamePhase> Phase(app::RunContext& run) const;
    const std::vector<engine::ReplayEvent>& StrokeFor(int stage, const std::string& which);
    void Fail(std::string reason);
    LoopKind KindOf(int loop) const { return static_cast<LoopKind>(loop % kLoopKinds); }
    void SetOverridesFor(int loop) const;
    void CheckSample(const Sample& sample, int stage);
    Sample TakeSample(app::RunContext& run) const;

    Settings _settings;
    std::vector<std::string> _failures;

    // Where the run is.
    int _loop = 0;
    std::int64_t _frames = 0;
    engine::ObjectId _stageLoop{};
    bool _sampled = false;
    std::int64_t _sceneStart = 0;
    std::int64_t _stepStart = 0;
    std::vector<Step> _steps;
    std::size_t _step = 0;
    bool _reloadRequested = false;
    /// A scripted click in flight: its path, and its outcome once played.
    std::string _clickPath;
    std::optional<bool> _clickOutcome;
    bool _done = false;

    // Strokes of the shipped replays, by stage: [stage - 1][0 clear, 1 lose].
    std::vector<std::vector<std::vector<engine::ReplayEvent>>> _strokes;
    std::vector<engine::ReplayEvent> _shifted;

    // Figures.
    std::vector<Sample> _samples;
    Sample _baseline;
    Sample _largest;
    /// The queues at the first start of each stage after each kind of loop, after the warm-up:
    /// [(stage - 1) * kLoopKinds + kind].
    std::vector<std::optional<std::array<std::size_t, kQueues>>> _queueBaselines;
    Outcomes _outcomes[kLoopKinds];
    /// Loops begun on each stage: [stage - 1].
    std::vector<int> _stageLoops;
    std::size_t _warnings = 0;
    std::size_t _errors = 0;
    std::vector<std::string> _firstErrors;
    int _logSink = 0;
};

} // namespace soak
