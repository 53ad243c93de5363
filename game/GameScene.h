#pragma once

#include <functional>

#include "game/core/StageFile.h"

namespace engine {
class Scene;
class SceneManager;
} // namespace engine

namespace game {

/// The game scene's name.
inline constexpr const char* kGameSceneName = "Game";

/// Where the game scene gets its stages each time it is built.
using StageSource = std::function<PEL::Data::StageList()>;

/// Builds the game scene: its container (a fresh phase holder and disposable bag), the camera that
/// frames the portrait stage field, the light, the backdrop, every stage of `stages` as a child
/// of "Stages" (the stage loop shows one), the lava, the drawer and the scene's lifetime objects.
void BuildGameScene(engine::Scene& scene, const PEL::Data::StageList& stages);

/// Registers "Game". Each load reads its stages from `source` (default: the files under
/// content/stages); the files that cannot be used are logged as errors and left out, and the game
/// goes on with the others.
void RegisterGameScene(engine::SceneManager& scenes, StageSource source = {});

} // namespace game
