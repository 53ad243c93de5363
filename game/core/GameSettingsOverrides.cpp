/*
 * Turns a JSON object of setting names into writes to the static GameSettings fields, in two
 * passes. Fields maps each name to a Setter built by Flag, Number or Whole; a Setter checks the
 * value and hands back a closure holding the converted value, without writing yet.
 * ApplyGameSettings gathers these closures and runs them once the whole object has passed, so a
 * bad entry cannot leave the settings half changed.
 */
#include "game/core/GameSettingsOverrides.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "game/core/GameSettings.h"

namespace Core {
namespace {

using Json = nlohmann::json;

/// Checks a value and returns what writes it, or sets `what` to the problem.
using Setter = std::function<std::function<void()>(const Json& value, std::string& what)>;

// The returned closures keep a reference to the field, so it must outlive them; Fields passes
// static members.
Setter Flag(bool& field)
{
    return [&field](const Json& value, std::string& what) -> std::function<void()> {
        if (!value.is_boolean()) {
            what = "must be true or false";
            return {};
        }
        const bool flag = value.get<bool>();
        return [&field, flag] { field = flag; };
    };
}

Setter Number(float& field)
{
    return [&field](const Json& value, std::string& what) -> std::function<void()> {
        // The range is tested on the double: 1e39 is finite there but does not fit a float, so it
        // is refused before the narrowing.
        if (!value.is_number() || !std::isfinite(value.get<double>()) ||
            std::abs(value.get<double>()) > std::numeric_limits<float>::max()) {
            what = "must be a finite number";
            return {};
        }
        const float number = value.get<float>();
        return [&field, number] { field = number; };
    };
}

Setter Whole(std::int32_t& field)
{
    return [&field](const Json& value, std::string& what) -> std::function<void()> {
        // A value written as 2.0 is refused like 2.5, since the JSON library stores both as
        // floating point.
        if (!value.is_number_integer() || value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
            value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
            what = "must be a whole number";
            return {};
        }
        const auto number = static_cast<std::int32_t>(value.get<std::int64_t>());
        return [&field, number] { field = number; };
    };
}

// Built on the first call and kept. The map's sorted keys also give the names in the
// unknown-setting error a fixed order.
const std::map<std::string, Setter>& Fields()
{
    static const std::map<std::string, Setter> fields{
        {"StageIndex", Whole(GameSettings::StageIndex)},
        {"UseFingerPoint", Flag(GameSettings::UseFingerPoint)},
        {"Jump", Flag(GameSettings::Jump)},
        {"MagmaSpeed", Number(GameSettings::MagmaSpeed)},
        {"SlowFall", Flag(GameSettings::SlowFall)},
        {"JumpPower", Number(GameSettings::JumpPower)},
        {"HidePlayingUI", Flag(GameSettings::HidePlayingUI)},
        {"ShowUI", Flag(GameSettings::ShowUI)},
        {"NormalStage", Flag(GameSettings::NormalStage)},
        {"HaptickMask", Flag(GameSettings::HaptickMask)},
        {"StrongHunt", Flag(GameSettings::StrongHunt)},
        {"BuildingLevelMax", Flag(GameSettings::BuildingLevelMax)},
    };
    return fields;
}

} // namespace

std::string ApplyGameSettings(const nlohmann::json& settings, const std::string& source)
{
    if (!settings.is_object()) {
        return source + ": must be an object of game settings by name";
    }
    std::vector<std::function<void()>> writes;
    for (const auto& [key, value] : settings.items()) {
        const auto field = Fields().find(key);
        if (field == Fields().end()) {
            std::string names;
            for (const auto& [name, setter] : Fields()) {
                (void)setter;
                names += names.empty() ? name : ", " + name;
            }
            return source + "." + key + ": unknown setting (the settings are " + names + ")";
        }
        std::string what;
        // An empty function is the sign of failure; the reason is then in what.
        std::function<void()> write = field->second(value, what);
        if (!write) {
            return source + "." + key + ": " + what;
        }
        writes.push_back(std::move(write));
    }
    // An empty object also gets here and changes nothing.
    for (const auto& write : writes) {
        write();
    }
    return {};
}

} // namespace Core
