#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The URL the app was launched or resumed with, as the platform reports it: on the desktop the
/// command line's `--url TEXT` or a `pelorin://...?...` first argument, read again on every resume.
class LaunchUrl {
public:
    /// The parameter text (the part after '?', "a=1&b=2"), or empty when there is none.
    static std::string ParameterText();
    static void SetParameterText(std::string text);

    /// The parameter text of a launch URL of `scheme` ("pelorin"): the text after the first '?'
    /// up to a '#', empty when there is no '?' before the first '#' (a '?' in the fragment starts
    /// no query). Nothing when the text is not such a URL: another scheme, or no "//" after it.
    static std::optional<std::string> ParameterTextOf(std::string_view url, std::string_view scheme);
};

} // namespace engine
