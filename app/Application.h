#pragma once

#include <memory>

#include "app/CommandLine.h"

namespace app {

/// One run of the game: sets up the engine in the chosen mode (window, offscreen, headless),
/// the preference store, the physics world, the renderer and the UI, registers the scenes, starts
/// the first scene and runs frames until the window closes or the frame or second limit is
/// reached; then writes the screenshot and the dump.
class Application {
public:
    explicit Application(Options options) : _options(std::move(options)) {}
    /// The process exit status: 0 on a normal end, 2 on bad arguments or content, 1 when the
    /// platform cannot start.
    int Run();

    /// Frames a headless or offscreen run steps without --frames or --seconds: a minute.
    static constexpr std::int64_t kDefaultFrames = 60 * 60;

private:
    Options _options;
};

} // namespace app
