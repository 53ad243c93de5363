#pragma once

#include <cstdint>

namespace engine {

/// The frame clock. Unscaled time is wall (or driver) time; scaled time is unscaled time times
/// the time scale, and is what game timers, routines, delays, physics and tweens count.
struct Clock {
    /// The fixed physics step, in seconds of scaled time.
    static constexpr double kFixedStep = 0.02;
    /// A frame longer than this (a stall, a debugger) counts as this long.
    static constexpr double kMaxFrameTime = 1.0 / 3.0;

    double timeScale = 1.0;
    double unscaledDeltaTime = 0.0;
    double deltaTime = 0.0;
    double unscaledTime = 0.0;
    double time = 0.0;
    /// Scaled time at the start of the current fixed step (equals `time` outside physics).
    double fixedTime = 0.0;
    /// Frames begun so far minus one: 0 during the first frame.
    std::int64_t frameCount = -1;
    bool inFrame = false;
    bool inPhysicsStep = false;

    /// Comparisons of due times allow this much, so that 420 frames of 1/60 s are 7 s.
    static constexpr double kEpsilon = 1e-7;
};

} // namespace engine
