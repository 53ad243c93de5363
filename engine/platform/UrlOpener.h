#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Opens links in the system's browser. Only well-formed http and https URLs are opened; they
/// reach the system's opener (xdg-open, or the program named by the environment variable
/// PELORIN_URL_OPENER) byte for byte, as the one argument after the program name of an argument
/// vector, never through a shell. Anything else is refused with a log line.
class UrlOpener {
public:
    /// Runs a program: the argument vector, program first. Returns whether it started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    /// The longest URL opened, in bytes.
    static constexpr std::size_t MaxUrlBytes = 2048;

    /// True for an absolute http or https URL of at most MaxUrlBytes with a host (a name, an
    /// IPv4 address or a bracketed IPv6 address) and an optional port of digits, made only of
    /// the characters URLs may hold, with every '%' starting a two-digit hex escape. Refused as
    /// well: the quote ' and the dollar sign, which URL encoders escape and which a shell-script
    /// opener down the line could read as quoting or a substitution (%27 and %24 open).
    static bool IsOpenable(std::string_view url);

    /// The program links are handed to: PELORIN_URL_OPENER when set and not empty, else xdg-open.
    static std::string OpenerProgram();

    /// Opens `url` (see IsOpenable); returns whether it was handed to the opener.
    static bool Open(const std::string& url);

    /// Replaces the program runner (tests, headless runs); an empty function restores the
    /// default, which starts xdg-open and reaps it in the background.
    static void SetLauncher(Launcher launcher);
};

} // namespace engine
