#pragma once

#include <functional>
#include <memory>

#include "app/CommandLine.h"

namespace engine {
class Engine;
}

namespace app {

/// One run of the game: sets up the engine in the chosen mode (window, offscreen, headless),
/// the preference store, the physics world, the renderer and the UI, registers the scenes, starts
/// the first scene and runs frames until the window closes or the frame or second limit is
/// reached; then writes the screenshot and the dump.
class Application {
public:
    explicit Application(Options options) : _options(std::move(options)) {}
    /// The process exit status: 0 on a normal end, 2 on bad arguments or content, 1 when the
    /// platform cannot start. In a page a window run that started returns kRunsInPage at once:
    /// its frames go on in the page's loop, which prints "pelorin-exit N" at the end.
    int Run();
    static constexpr int kRunsInPage = -1;

    /// Every scene --scene can start, in name order.
    static std::vector<std::string> SceneNames();

    /// Called after every frame of Run() with the running engine (after the frame's events-file
    /// lines): for in-process benchmarks that sample time and memory, feed saves or end the run
    /// early with RequestQuit().
    using FrameObserver = std::function<void(engine::Engine&)>;
    void SetFrameObserver(FrameObserver observer) { _frameObserver = std::move(observer); }

    /// Frames a headless or offscreen run steps without --frames or --seconds: a minute.
    static constexpr std::int64_t kDefaultFrames = 60 * 60;

private:
    class Playing;
    Playing Play();

    Options _options;
    FrameObserver _frameObserver;
};

} // namespace app
