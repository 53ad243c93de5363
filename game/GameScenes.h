#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/core/StageFile.h"

namespace engine {
class SceneManager;
}

namespace game {

/// Hands the game scene the stage list it builds from in place of a read of the folder (the
/// start's check of that folder, read a moment before).
using StageListOffer = std::function<void(PEL::Data::StageList)>;

/// Registers every scene of the game with its builder. The game scene reads its stages from
/// `stageFolder` (empty: the game's content/stages) once, at its first build, unless it was
/// offered a list; every later build uses the same list.
StageListOffer RegisterGameScenes(engine::SceneManager& scenes, const std::filesystem::path& stageFolder = {});

/// What a replay asks of the game before its first scene loads: the stored stage number, then
/// the game settings by name. Returns the first problem ("<source>.settings.Jump: must be true or
/// false") with nothing changed, or "" when both were applied.
std::string PrepareReplayRun(std::optional<int> stage, const nlohmann::json& settings, const std::string& source);

} // namespace game
