#pragma once

#include <cstdint>
#include <memory>

#include "engine/input/Pointer.h"
#include "engine/loop/CallbackList.h"
#include "engine/loop/Clock.h"
#include "engine/loop/EngineSystems.h"
#include "engine/loop/TimerQueue.h"
#include "engine/scene/SceneManager.h"
#include "engine/tasks/TaskScheduler.h"
#include "engine/tween/TweenRunner.h"

namespace engine {

/// The engine of one run: the clock, the scenes, timers, tasks, tweens, the pointer and the
/// platform, physics and render systems, stepped frame by frame by RunFrame. One is current at a
/// time (the most recently constructed live one).
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The current engine; asserts that one exists.
    static Engine& Current();
    static Engine* TryCurrent();
    /// The number of this run among the engines made in the process, from 1. State that must last
    /// exactly one run but lives outside the engine keys off it.
    std::uint64_t RunNumber() const { return _runNumber; }

    /// Runs one frame of `unscaledSeconds` (clamped to Clock::kMaxFrameTime), in the engine's frame
    /// order (see docs/frame.md). Never called from inside a frame.
    void RunFrame(double unscaledSeconds);

    Clock& GetClock() { return _clock; }
    const Clock& GetClock() const { return _clock; }
    /// Time scale; 0 stops physics and every scaled wait, unscaled work goes on.
    void SetTimeScale(double scale) { _clock.timeScale = scale < 0.0 ? 0.0 : scale; }
    double TimeScale() const { return _clock.timeScale; }

    SceneManager& Scenes() { return _scenes; }
    TimerQueue& Timers() { return _timers; }
    TaskScheduler& Tasks() { return _tasks; }
    TweenRunner& Tweens() { return _tweens; }

    /// The pointer as read in this frame's first phase.
    const PointerState& Pointer() const { return _pointer; }
    /// Replaces the pointer source (not owned; nullptr: no pointer).
    void SetPointerSource(IPointerSource* source) { _pointerSource = source; }
    IPointerSource* PointerSource() const { return _pointerSource; }

    /// The systems of the run (not owned; each may be absent).
    void SetPlatform(IPlatformSystem* platform) { _platform = platform; }
    void SetPhysics(IPhysicsSystem* physics) { _physics = physics; }
    void SetRenderer(IRenderSystem* renderer) { _renderer = renderer; }
    IPhysicsSystem* Physics() const { return _physics; }
    IRenderSystem* Renderer() const { return _renderer; }

    /// Fired once a frame after the every-frame hooks, with the frame number: the every-frame stream.
    CallbackList<std::int64_t>& EveryFrame() { return _everyFrame; }
    /// Fired on application pause (true) and resume (false), after the components' pause hooks.
    CallbackList<bool>& PauseChanged() { return _pauseChanged; }
    /// Fired once when the run ends cleanly (before scenes are torn down).
    CallbackList<>& Quitting() { return _quitting; }

    /// Application pause and resume: pause hooks of every component, then PauseChanged.
    void SetPaused(bool paused);
    bool IsPaused() const { return _paused; }

    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }
    /// Ends the run: Quitting listeners, then every scene destroyed with its hooks.
    void Shutdown();

private:
    Clock _clock;
    TimerQueue _timers;
    TaskScheduler _tasks;
    TweenRunner _tweens;
    SceneManager _scenes;
    PointerState _pointer;
    IPointerSource* _pointerSource = nullptr;
    IPlatformSystem* _platform = nullptr;
    IPhysicsSystem* _physics = nullptr;
    IRenderSystem* _renderer = nullptr;
    double _physicsAccumulator = 0.0;
    CallbackList<std::int64_t> _everyFrame;
    CallbackList<bool> _pauseChanged;
    CallbackList<> _quitting;
    bool _paused = false;
    bool _quitRequested = false;
    bool _shutDown = false;
    std::uint64_t _runNumber = 0;
};

} // namespace engine
