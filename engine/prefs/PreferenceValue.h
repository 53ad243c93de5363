#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine {

/// One stored preference: a 32-bit int, a 32-bit float or a string.
using PreferenceValue = std::variant<std::int32_t, float, std::string>;

/// Values by key; the comparator is transparent so lookups take a string_view.
using PreferenceMap = std::map<std::string, PreferenceValue, std::less<>>;

/// Changes waiting for a save: a value to write, or nullopt to delete the key.
using PreferenceChanges = std::map<std::string, std::optional<PreferenceValue>, std::less<>>;

/// Exact equality: same type and, for floats, the same bits (so NaN equals itself and -0 differs
/// from +0), which is what decides whether writing a value changes the stored file.
inline bool SamePreferenceValue(const PreferenceValue& a, const PreferenceValue& b)
{
    if (a.index() != b.index()) {
        return false;
    }
    if (const float* fa = std::get_if<float>(&a)) {
        return std::memcmp(fa, &std::get<float>(b), sizeof(float)) == 0;
    }
    return a == b;
}

} // namespace engine
