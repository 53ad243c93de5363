#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/loop/Engine.h"
#include "engine/tasks/Tasks.h"

namespace tasktest {

/// The number of the frame being run (or last run, between frames).
inline std::int64_t Frame() { return engine::Engine::Current().GetClock().frameCount; }

/// Yields `frames` times, then returns `value` or throws std::runtime_error(`failure`).
inline engine::Task<int> ValueAfter(int frames, int value, std::string failure = {})
{
    co_await engine::DelayFrames(frames);
    if (!failure.empty()) {
        throw std::runtime_error(failure);
    }
    co_return value;
}

/// Counts live coroutine frames of the tasks that hold one: a frame that is destroyed or finished
/// takes its probe with it.
struct FrameProbe {
    static inline int live = 0;
    FrameProbe() { ++live; }
    ~FrameProbe() { --live; }
    FrameProbe(const FrameProbe&) = delete;
    FrameProbe& operator=(const FrameProbe&) = delete;
};

} // namespace tasktest
