#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Opens links in the system's browser. Only well-formed http and https URLs are opened; they
/// reach the system's opener (xdg-open) as one argument of an argument vector, never through a
/// shell. Anything else is refused with a log line.
class UrlOpener {
public:
    /// Runs a program: the argument vector, program first. Returns whether it started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    /// True for an absolute http or https URL with a host, made only of the characters URLs may
    /// hold (no spaces, quotes, angle brackets, backslashes or control characters).
    static bool IsOpenable(std::string_view url);

    /// Opens `url` (see IsOpenable); returns whether it was handed to the opener.
    static bool Open(const std::string& url);

    /// Replaces the program runner (tests, headless runs); an empty function restores the
    /// default, which starts xdg-open and reaps it in the background.
    static void SetLauncher(Launcher launcher);
};

} // namespace engine
