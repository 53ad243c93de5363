/*
 * Works out the user's language code from an override or, without one, from the locale environment
 * variables, which are read afresh at each call.
 */
#include "engine/platform/SystemLanguage.h"

#include <cctype>
#include <cstdlib>

namespace engine {
namespace {

std::optional<std::string>& Override()
{
    static std::optional<std::string> code;
    return code;
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

} // namespace

std::string SystemLanguage::CodeOf(const std::string& locale)
{
    std::string code;
    for (char c : locale) {
        // The first non-letter ends the code: "pt_BR.UTF-8" gives "pt".
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            break;
        }
        code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    // "C.UTF-8" was cut to "c" above, so it too yields no language.
    if (code == "c" || code == "posix") {
        return {};
    }
    return code;
}

std::string SystemLanguage::Code()
{
    // An override is returned as it stands, even an empty one, without passing through CodeOf.
    if (Override()) {
        return *Override();
    }
    // LANGUAGE is a priority list ("ja:en"); GNU ignores it under the C locale.
    const std::string base = !Env("LC_ALL").empty() ? Env("LC_ALL") : !Env("LC_MESSAGES").empty() ? Env("LC_MESSAGES") : Env("LANG");
    const std::string language = Env("LANGUAGE");
    if (!language.empty() && !CodeOf(base).empty()) {
        // With only LANG=de_DE and LANGUAGE=ja:en set, this is "ja"; with no colon, substr takes
        // the whole string.
        const std::string first = CodeOf(language.substr(0, language.find(':')));
        if (!first.empty()) {
            return first;
        }
    }
    return CodeOf(base);
}

void SystemLanguage::SetOverride(std::optional<std::string> code) { Override() = std::move(code); }

} // namespace engine
