// The pairs of a launch URL's parameter text, on their own so that the fuzz target "launchurl"
// builds them without the scene layer.

#include <string>
#include <vector>

#include "game/boot/UrlParameterHandler.h"

namespace QV::PTT {
namespace {

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) {
            return parts;
        }
        start = at + 1;
    }
}

} // namespace

std::map<std::string, std::string> UrlParameterHandler::ParsePairs(const std::string& text)
{
    std::map<std::string, std::string> pairs;
    for (const std::string& piece : Split(text, '&')) {
        const std::vector<std::string> parts = Split(piece, '=');
        if (parts.size() == 2) {
            pairs[parts[0]] = parts[1];
        }
    }
    return pairs;
}

std::optional<bool> UrlParameterHandler::OptoutOf(const std::string& text)
{
    const std::map<std::string, std::string> pairs = ParsePairs(text);
    const auto optout = pairs.find(OptoutKey);
    if (optout == pairs.end()) {
        return std::nullopt;
    }
    return optout->second == "1";
}

} // namespace QV::PTT
