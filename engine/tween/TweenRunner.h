#pragma once

namespace engine {

struct Clock;

/// Advances every running tween once a frame, after the late-update hooks.
class TweenRunner {
public:
    explicit TweenRunner(const Clock& clock) : _clock(clock) {}

    /// Advances tweens by the frame's scaled time (or unscaled, for tweens set so).
    void Update();

private:
    const Clock& _clock;
};

} // namespace engine
