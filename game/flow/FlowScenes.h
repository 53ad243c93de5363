#pragma once

namespace engine {
class SceneManager;
}

namespace game {

/// Registers the scenes of the scene flow: "Root" (stays loaded under the content scenes and
/// carries the screen-cover fade) and "ChallengeStageMenu".
void RegisterFlowScenes(engine::SceneManager& scenes);

} // namespace game
