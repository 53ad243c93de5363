#pragma once

#include "app/CommandLine.h"

namespace app {

/// One run of the game: sets up the engine in the chosen mode, registers the scenes, starts the
/// first scene and runs frames until the window closes or the frame or second limit is reached.
class Application {
public:
    explicit Application(Options options) : _options(std::move(options)) {}
    /// The process exit status: 0 on a normal end.
    int Run();

private:
    Options _options;
};

} // namespace app
