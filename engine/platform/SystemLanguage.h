#pragma once

#include <optional>
#include <string>

namespace engine {

/// The language of the device, as the locale environment names it.
class SystemLanguage {
public:
    /// The ISO 639 code of the system language ("ja", "en", ...), lower case; empty for the C and
    /// POSIX locales or when nothing is set. Read from LANGUAGE (its first entry), LC_ALL,
    /// LC_MESSAGES and LANG, the first one set.
    static std::string Code();
    /// True when the system language is Japanese.
    static bool IsJapanese() { return Code() == "ja"; }
    /// The code of a locale name ("ja_JP.UTF-8" -> "ja", "C" -> "").
    static std::string CodeOf(const std::string& locale);

    /// Replaces the answer of Code() (tests; nullopt: read the environment again).
    static void SetOverride(std::optional<std::string> code);
};

} // namespace engine
