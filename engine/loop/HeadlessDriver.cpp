/*
 * Drives the engine in a plain loop with a fixed frame time, counting the frames run.
 */
#include "engine/loop/HeadlessDriver.h"

#include <cmath>

#include "engine/loop/Engine.h"

namespace engine {

std::int64_t HeadlessDriver::RunFrames(std::int64_t frames)
{
    std::int64_t ran = 0;
    while (ran < frames && !_engine.QuitRequested()) {
        _engine.RunFrame(kFrameTime);
        ++ran;
    }
    return ran;
}

std::int64_t HeadlessDriver::RunSeconds(double seconds)
{
    // Rounds to the nearest whole frame: 0.99 s is 59.4 frames, so 59 run.
    return RunFrames(static_cast<std::int64_t>(std::llround(seconds * 60.0)));
}

std::int64_t HeadlessDriver::RunUntil(const std::function<bool()>& done, std::int64_t maxFrames)
{
    std::int64_t ran = 0;
    while (ran < maxFrames && !_engine.QuitRequested()) {
        _engine.RunFrame(kFrameTime);
        ++ran;
        // Tested after the frame, so a condition already true on entry still costs one frame.
        if (done()) {
            break;
        }
    }
    return ran;
}

} // namespace engine
