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

std::string Usage();

} // namespace app
