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
    if (url.size() < scheme.size() + 3) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != std::tolower(static_cast<unsigned char>(scheme[i]))) {
            return std::nullopt;
        }
    }
    if (url.substr(scheme.size(), 3) != "://") {
        return std::nullopt;
    }
    const std::size_t query = url.find('?');
    if (query == std::string_view::npos) {
        return std::string();
    }
    std::string_view text = url.substr(query + 1);
    text = text.substr(0, text.find('#'));
    return std::string(text);
}

} // namespace engine
