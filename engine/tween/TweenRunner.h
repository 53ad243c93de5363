#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/tween/TweenHandle.h"

namespace engine {

struct Clock;
class TweenCore;

/// Advances every running tween once a frame, after the late-update hooks (the engine's one
/// runner is Engine::Current().Tweens(); create tweens through Tween::To and its kin).
///
/// A tween added during a frame (in any hook, or in a tween callback of this very update) first
/// advances in the next frame's update; one added between frames advances in the next frame.
/// Tweens may be added and killed from inside tween setters and callbacks.
class TweenRunner {
public:
    explicit TweenRunner(const Clock& clock) : _clock(clock) {}
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    /// Advances tweens by the frame's scaled time (or unscaled, for tweens set so), in the order
    /// they were added.
    void Update();

    /// Takes a new tween (made by Tween::To and its kin) and records the frame it was added in;
    /// it starts by the rules above.
    TweenHandle Add(std::shared_ptr<TweenCore> tween);

    /// Tweens neither completed nor killed (waiting for their start, in their delay, playing or
    /// paused).
    std::size_t ActiveCount() const;
    /// Kills every tween; with `complete`, each jumps to its final value and calls back first.
    void KillAll(bool complete = false);

private:
    void Compact();

    const Clock& _clock;
    std::vector<std::shared_ptr<TweenCore>> _tweens;
    int _updating = 0;
};

} // namespace engine
