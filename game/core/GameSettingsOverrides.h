#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Core {

/// Sets `GameSettings` fields by name from a JSON object (a replay's "settings"): "Jump": true,
/// "MagmaSpeed": 4.5, ... Integers for StageIndex, numbers for MagmaSpeed and JumpPower, true or
/// false for the flags.
///
/// All or nothing: the first problem ("<source>.<field>: <what is wrong>": an unknown field, a
/// value of the wrong type or not finite) is returned and no setting changes. "" on success.
std::string ApplyGameSettings(const nlohmann::json& settings, const std::string& source = "settings");

} // namespace Core
