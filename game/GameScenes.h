#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class SceneManager;
}

namespace game {

/// Registers every scene of the game with its builder. The game scene reads its stages from
/// `stageFolder` (empty: the game's content/stages) each time it is built.
void RegisterGameScenes(engine::SceneManager& scenes, const std::filesystem::path& stageFolder = {});

/// What a replay asks of the game before its first scene loads: the stored stage number, then
/// the game settings by name. Returns the first problem ("<source>.settings.Jump: must be true or
/// false") with nothing changed, or "" when both were applied.
std::string PrepareReplayRun(std::optional<int> stage, const nlohmann::json& settings, const std::string& source);

} // namespace game
