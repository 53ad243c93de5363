// Fuzz target "launchurl": the launch URL as a link or another app may hand it to the game, and
// the parameter text it carries. Whatever the bytes, the link's parameter text is a piece of the
// link, the pairs are pieces of the text, and the tracking answer follows the last "optout" pair.

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/LaunchUrl.h"
#include "fuzz/FuzzTarget.h"
#include "game/boot/UrlParameterHandler.h"

namespace {

using QV::PTT::UrlParameterHandler;

bool StartsWithScheme(std::string_view url)
{
    constexpr std::string_view scheme = "pelorin://";
    if (url.size() < scheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = url[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != scheme[i]) {
            return false;
        }
    }
    return true;
}

// The pairs and the answer of one parameter text (the --url text, or a link's query).
void CheckParameterText(const std::string& text)
{
    const std::map<std::string, std::string> pairs = UrlParameterHandler::ParsePairs(text);
    FUZZ_CHECK(pairs.size() <= text.size() / 2 + 1, "every pair takes at least its '='");
    std::optional<std::string> lastOptout;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('&', start), text.size());
        const std::string_view piece = std::string_view(text).substr(start, end - start);
        const std::size_t equals = piece.find('=');
        if (equals != std::string_view::npos && piece.find('=', equals + 1) == std::string_view::npos) {
            const std::string key(piece.substr(0, equals));
            const std::string value(piece.substr(equals + 1));
            const auto found = pairs.find(key);
            FUZZ_CHECK(found != pairs.end(), "every piece with one '=' is a pair");
            if (key == UrlParameterHandler::OptoutKey) {
                lastOptout = value;
            }
        }
        start = end + 1;
    }
    for (const auto& [key, value] : pairs) {
        FUZZ_CHECK(key.find_first_of("&=") == std::string::npos && value.find_first_of("&=") == std::string::npos,
                   "keys and values hold no separator");
    }
    const std::optional<bool> optout = UrlParameterHandler::OptoutOf(text);
    FUZZ_CHECK(optout.has_value() == lastOptout.has_value(), "only an \"optout\" pair answers");
    if (optout) {
        FUZZ_CHECK(*optout == (*lastOptout == "1"), "the last \"optout\" pair wins, and only \"1\" refuses");
        FUZZ_CHECK(pairs.at(UrlParameterHandler::OptoutKey) == *lastOptout, "a later pair overwrites an earlier one");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> text = engine::LaunchUrl::ParameterTextOf(input, "pelorin");
    FUZZ_CHECK(text.has_value() == StartsWithScheme(input), "only pelorin:// links are launch URLs");
    if (text) {
        FUZZ_CHECK(text->find('#') == std::string::npos, "the fragment is not part of the parameters");
        const std::size_t fragment = input.find('#');
        if (fragment != std::string::npos && input.find('?') > fragment) {
            FUZZ_CHECK(text->empty(), "a '?' in the fragment starts no parameters");
        }
        FUZZ_CHECK(text->size() < input.size(), "the parameters are a piece of the link");
        if (!text->empty()) {
            FUZZ_CHECK(input.find("?" + *text) != std::string::npos, "the parameters follow a '?' of the link");
        }
        CheckParameterText(*text);
    }
    CheckParameterText(input);
    return 0;
}
