#pragma once

namespace engine {
class SceneManager;
}

namespace game {

/// Registers every scene of the game with its builder.
void RegisterGameScenes(engine::SceneManager& scenes);

} // namespace game
