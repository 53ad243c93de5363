#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

class RunDriver;

enum class RunMode { Window, Offscreen, Headless };

/// What the command line asked for.
struct Options {
    RunMode mode = RunMode::Window;
    std::string scene;
    std::string dataDir;
    std::string stagesDir;
    std::string replayFile;
    std::optional<double> seconds;
    std::optional<std::int64_t> frames;
    std::string dumpFile;
    std::string eventsFile;
    std::string screenshotFile;
    std::optional<std::string> url;
    /// The drawable size (window, offscreen target, or the headless screen); 0: the default.
    int width = 0;
    int height = 0;
    /// The DBG controls and their debug window in the game scene.
    bool debug = false;
    /// Debug log lines (the stand-in services, the platform) on stderr too.
    bool verbose = false;
    bool help = false;
    /// A program's own driver of the run (see RunDriver); not owned, never set by the command line.
    RunDriver* driver = nullptr;
};

struct ParseResult {
    Options options;
    /// Empty when the command line is good; otherwise what is wrong with it.
    std::string error;
};

/// Parses the arguments after the program name. A launch URL ("pelorin://...") may come first.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

/// The usage text; with `scenes`, it ends with the list of scenes --scene takes.
std::string Usage(const std::vector<std::string>& scenes = {});

/// "  scenes: A, B, C" wrapped at 100 columns, with a newline; empty for no scenes.
std::string SceneList(const std::vector<std::string>& scenes);

} // namespace app
