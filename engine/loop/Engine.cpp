#include "engine/loop/Engine.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace engine {
namespace {
std::vector<Engine*> g_engines;
std::uint64_t g_runs = 0;
} // namespace

Engine::Engine() : _timers(_clock), _tasks(_clock, _timers), _tweens(_clock), _scenes(_clock)
{
    g_engines.push_back(this);
    _runNumber = ++g_runs;
}

Engine::~Engine()
{
    Shutdown();
    std::erase(g_engines, this);
}

Engine& Engine::Current()
{
    assert(!g_engines.empty() && "Engine::Current: no engine exists; construct an engine::Engine first");
    return *g_engines.back();
}

Engine* Engine::TryCurrent() { return g_engines.empty() ? nullptr : g_engines.back(); }

void Engine::RunFrame(double unscaledSeconds)
{
    assert(!_clock.inFrame && "RunFrame: frames do not nest");
    _clock.inFrame = true;
    ++_clock.frameCount;

    // 1. Platform events, then the pointer as this frame sees it.
    if (_platform) {
        _platform->PollEvents();
    }
    _pointer = _pointerSource ? _pointerSource->Poll(_clock.frameCount) : PointerState{};

    // 2. Clock: the unscaled frame time is clamped; scaled time follows the time scale.
    const double unscaled = std::clamp(unscaledSeconds, 0.0, Clock::kMaxFrameTime);
    _clock.unscaledDeltaTime = unscaled;
    _clock.deltaTime = unscaled * _clock.timeScale;
    _clock.unscaledTime += unscaled;
    _clock.time += _clock.deltaTime;

    // 3. First-frame hooks of the components created since the last frame.
    _scenes.RunFirstFrameHooks();

    // 4. Physics: whole fixed steps of the scaled time accumulated so far. Each step runs the
    //    physics-step hooks, the world step, then the collision and trigger callbacks it found.
    _physicsAccumulator += _clock.deltaTime;
    const double stepStart = _clock.time - _physicsAccumulator;
    int steps = 0;
    while (_physicsAccumulator + Clock::kEpsilon >= Clock::kFixedStep) {
        _clock.inPhysicsStep = true;
        _clock.fixedTime = stepStart + (steps + 1) * Clock::kFixedStep;
        _scenes.RunPhysicsStepHooks();
        if (_physics) {
            _physics->Step(Clock::kFixedStep);
            _physics->DispatchContacts();
        }
        _physicsAccumulator -= Clock::kFixedStep;
        ++steps;
        _clock.inPhysicsStep = false;
    }
    if (_physicsAccumulator < 0.0) {
        _physicsAccumulator = 0.0;
    }
    _clock.fixedTime = _clock.time;

    // 5. Every-frame hooks, the every-frame stream, due routines and timers, task continuations.
    _scenes.RunUpdateHooks();
    _everyFrame.Invoke(_clock.frameCount);
    _scenes.Routines().Resume();
    _timers.RunDue();
    _tasks.RunFrame();

    // 6. After-every-frame hooks; tweens advance.
    _scenes.RunLateUpdateHooks();
    _tweens.Update();

    // 7. Render.
    //    Not when the end of the frame replaces the scenes: nobody would see that frame (the next
    //    one shows the new scene), and drawing it held up the new scene's first frame (a start
    //    that finds the stored consent answer leaves the boot scene in its first frame).
    if (_renderer && !_scenes.ReplacingScenes()) {
        _renderer->Render();
    }

    // 8. End of frame: destroys, then pending scene loads.
    _scenes.RunEndOfFrame();
    _clock.inFrame = false;
}

void Engine::SetPaused(bool paused)
{
    if (_paused == paused) {
        return;
    }
    _paused = paused;
    _scenes.BroadcastPause(paused);
    _pauseChanged.Invoke(paused);
}

void Engine::Shutdown()
{
    if (_shutDown) {
        return;
    }
    _shutDown = true;
    _quitting.Invoke();
    _scenes.UnloadEverything();
    // Project objects go while every engine service they may touch in their destructors is alive.
    _scenes.SetProjectContainer(nullptr);
    _timers.Clear();
}

} // namespace engine
