/*
 * Stores the current launch parameters in one static string and extracts such text from a URL;
 * parsing does not store its result, so the caller passes it to SetParameterText.
 */
#include "engine/platform/LaunchUrl.h"

#include <cctype>

namespace engine {
namespace {

std::string& Current()
{
    static std::string text;
    return text;
}

} // namespace

std::string LaunchUrl::ParameterText() { return Current(); }

void LaunchUrl::SetParameterText(std::string text) { Current() = std::move(text); }

std::optional<std::string> LaunchUrl::ParameterTextOf(std::string_view url, std::string_view scheme)
{
    // Leaves room for "://", 10 characters in all for "pelorin", and keeps url[i] below in range.
    if (url.size() < scheme.size() + 3) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        // Schemes match in any case; the casts keep negative chars out of tolower, where they are
        // undefined.
        if (std::tolower(static_cast<unsigned char>(url[i])) != std::tolower(static_cast<unsigned char>(scheme[i]))) {
            return std::nullopt;
        }
    }
    if (url.substr(scheme.size(), 3) != "://") {
        return std::nullopt;
    }
    // The fragment ends the URL's query: a '?' after the first '#' belongs to the fragment.
    const std::string_view beforeFragment = url.substr(0, url.find('#'));
    const std::size_t query = beforeFragment.find('?');
    if (query == std::string_view::npos) {
        return std::string();
    }
    return std::string(beforeFragment.substr(query + 1));
}

} // namespace engine
