#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class Engine;

/// Steps an engine with frames of exactly 1/60 s of unscaled time, as fast as the CPU allows.
class HeadlessDriver {
public:
    static constexpr double kFrameTime = 1.0 / 60.0;

    explicit HeadlessDriver(Engine& engine) : _engine(engine) {}

    /// Runs `frames` frames, or fewer if the engine asks to quit.
    std::int64_t RunFrames(std::int64_t frames);
    /// Runs frames until `seconds` of unscaled time have passed (60 frames a second).
    std::int64_t RunSeconds(double seconds);
    /// Runs until `done` returns true (checked after each frame) or `maxFrames` ran.
    std::int64_t RunUntil(const std::function<bool()>& done, std::int64_t maxFrames);

private:
    Engine& _engine;
};

} // namespace engine
