/*
 * Turns the argument list into options or one error text, and builds the help text.
 * ParseCommandLine walks the arguments once from left to right, takes an option's value from the
 * argument after it, and leaves numbers and sizes to strict helpers that refuse partly readable
 * text. The first problem ends the parse. The clash of --seconds with --frames and the choice
 * between --url and a launch link are settled after the walk, so the order in which those were
 * given does not matter.
 */
#include "app/CommandLine.h"

#include "engine/platform/LaunchUrl.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace app {
namespace {

// Accepts plain decimal digits only: "60" passes, while "", "+60", " 60", "60s", "0" and "-5"
// fail, as does a number too large for 64 bits. A failed call may still have changed `out` ("60s"
// leaves 60 in it), so callers use it only after true.
bool ParsePositiveInt(const std::string& text, std::int64_t& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end && out > 0;
}

// Fractions and exponents pass ("1.5", "1e3"). from_chars also reads "inf" and "nan", which is why
// the result must be finite as well as above zero.
bool ParsePositiveNumber(const std::string& text, double& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end && std::isfinite(out) && out > 0.0;
}

/// An argument meant as a launch URL: it starts with the game's scheme.
bool IsLaunchUrl(const std::string& argument)
{
    constexpr std::string_view kScheme = "pelorin:";
    if (argument.size() < kScheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(argument[i])) != kScheme[i]) {
            return false;
        }
    }
    return true;
}

/// "WIDTHxHEIGHT" in pixels, each 1 to 16384.
bool ParseSize(const std::string& text, int& width, int& height)
{
    // The split is at the first lowercase 'x'. A second one stays in the height text and fails
    // there ("10x20x30" leaves "20x30"), and a missing side is empty text, which fails too.
    const std::size_t x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    std::int64_t w = 0;
    std::int64_t h = 0;
    constexpr std::int64_t kLargest = 16384;
    if (!ParsePositiveInt(text.substr(0, x), w) || !ParsePositiveInt(text.substr(x + 1), h) || w > kLargest ||
        h > kLargest) {
        return false;
    }
    // Both sides are written only once both have passed, so a refused size leaves the caller's
    // values alone. The upper limit also makes the narrowing to int lossless.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

} // namespace

// Lists the names separated by commas, in the order given, on lines of at most 100 characters; no
// names give an empty text without the heading.
std::string SceneList(const std::vector<std::string>& scenes)
{
    if (scenes.empty()) {
        return {};
    }
    std::string out;
    std::string line = "  scenes:";
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const std::string item = " " + scenes[i] + (i + 1 < scenes.size() ? "," : "");
        // The item's leading space and comma count towards the width: a line of 95 takes a
        // 5-character item to reach 100, but a 6-character one starts a new line. A name too long
        // for any line is not split and runs past the limit.
        if (line.size() + item.size() > 100) {
            out += line + "\n";
            line = "         ";
        }
        line += item;
    }
    return out + line + "\n";
}

std::string Usage(const std::vector<std::string>& scenes)
{
    std::string text =
           "usage: pelorin [--headless | --offscreen] [--scene NAME] [--data-dir DIR] [--stages DIR]\n"
           "               [--replay FILE] [--size WxH] [--debug] [--verbose]\n"
           "               [--seconds S | --frames N] [--dump FILE] [--events FILE] [--screenshot FILE]\n"
           "               [--url TEXT] [pelorin://...?PARAMS] [--help]\n"
           "\n"
           "  --headless         run without graphics, frames of exactly 1/60 s as fast as possible\n"
           "  --offscreen        render with OpenGL ES without a display (screenshots, visual tests)\n"
           "  --scene NAME       start in this registered scene instead of the boot scene\n"
           "  --data-dir DIR     folder of the preference store (default: the XDG data folder)\n"
           "  --stages DIR       folder of the stage files (default: the game's content/stages)\n"
           "  --replay FILE      scripted pointer input and UI clicks by frame (JSON)\n"
           "  --seconds S        stop after S seconds of unscaled time\n"
           "  --frames N         stop after N frames\n"
           "  --dump FILE        write every scene object and its components' state at exit (JSON)\n"
           "  --events FILE      write phase changes, scene changes and log lines as JSON lines\n"
           "  --screenshot FILE  write the last frame as PNG (window and offscreen)\n"
           "  --url TEXT         the launch URL's parameter text\n"
           "  --size WxH         drawable size in pixels (default: 1080x1920, a window fitted to the desktop)\n"
           "  --debug            show the DBG controls and the debug window in the game\n"
           "  --verbose          also print debug lines (what the stand-in services are asked, the platform)\n"
           "  --help             show this text\n";
    if (!scenes.empty()) {
        text += '\n';
        text += SceneList(scenes);
    }
    return text;
}

// `arguments` must not include the program name: it would be refused as an unknown argument, and a
// launch URL could no longer be first.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments)
{
    ParseResult result;
    Options& options = result.options;
    bool modeSet = false;
    std::optional<std::string> launchUrlText;
    auto fail = [&](std::string message) {
        // The options read so far stay in the result beside the error, so they are a partial set
        // whenever `error` is not empty.
        result.error = std::move(message);
        return result;
    };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the next argument as the value and moves `i` past it, so the loop does not read it
        // as an option. Whatever follows is taken, even another option: "--scene --debug" asks for
        // a scene named "--debug". A missing or empty value changes nothing.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (argument == "--help" || argument == "-h") {
            // The walk goes on after --help, so a bad argument behind it still gives an error.
            options.help = true;
        } else if (argument == "--headless" || argument == "--offscreen") {
            const RunMode mode = argument == "--headless" ? RunMode::Headless : RunMode::Offscreen;
            // `modeSet` tells a mode that was asked for from the default one; repeating the same
            // flag is allowed.
            if (modeSet && options.mode != mode) {
                return fail("--headless and --offscreen exclude each other");
            }
            options.mode = mode;
            modeSet = true;
        } else if (argument == "--scene") {
            if (!value(options.scene)) return fail("--scene needs a scene name");
        } else if (argument == "--data-dir") {
            if (!value(options.dataDir)) return fail("--data-dir needs a folder");
        } else if (argument == "--stages") {
            if (!value(options.stagesDir)) return fail("--stages needs a folder");
        } else if (argument == "--replay") {
            if (!value(options.replayFile)) return fail("--replay needs a file");
        } else if (argument == "--dump") {
            if (!value(options.dumpFile)) return fail("--dump needs a file");
        } else if (argument == "--events") {
            if (!value(options.eventsFile)) return fail("--events needs a file");
        } else if (argument == "--screenshot") {
            if (!value(options.screenshotFile)) return fail("--screenshot needs a file");
        } else if (argument == "--url") {
            // Does not use `value` because an empty text is valid here: it sets `url` to an empty
            // string, which still counts as given for the check below and against a link.
            if (i + 1 >= arguments.size()) return fail("--url needs the parameter text");
            if (options.url) return fail("--url is given twice");
            options.url = arguments[++i];
        } else if (argument == "--debug") {
            options.debug = true;
        } else if (argument == "--verbose") {
            options.verbose = true;
        } else if (argument == "--size") {
            if (!value(text) || !ParseSize(text, options.width, options.height)) {
                return fail("--size needs a size in pixels, WIDTHxHEIGHT (each 1 to 16384), e.g. 1080x2520");
            }
        } else if (argument == "--seconds") {
            double seconds = 0.0;
            if (!value(text) || !ParsePositiveNumber(text, seconds)) {
                return fail("--seconds needs a positive number of seconds");
            }
            options.seconds = seconds;
        } else if (argument == "--frames") {
            std::int64_t frames = 0;
            if (!value(text) || !ParsePositiveInt(text, frames)) {
                return fail("--frames needs a positive whole number of frames");
            }
            options.frames = frames;
        } else if (IsLaunchUrl(argument)) {
            // Launched through a link: the query is the launch URL's parameter text.
            if (i != 0) {
                return fail("a launch URL (pelorin://...) must be the first argument: " + argument);
            }
            const std::optional<std::string> text = engine::LaunchUrl::ParameterTextOf(argument, "pelorin");
            if (!text) {
                return fail("bad launch URL: " + argument + " (expected pelorin://PATH?PARAMS)");
            }
            // Kept apart from `options.url`, or a --url after the link would be refused as given
            // twice.
            launchUrlText = *text;
        } else {
            return fail("unknown argument: " + argument);
        }
    }
    if (options.seconds && options.frames) {
        return fail("--seconds and --frames exclude each other");
    }
    // An explicit --url wins over the link.
    if (launchUrlText && !options.url) {
        options.url = std::move(launchUrlText);
    }
    return result;
}

} // namespace app
