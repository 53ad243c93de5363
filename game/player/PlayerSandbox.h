#pragma once

#include <string_view>

namespace engine {
class SceneManager;
}

namespace PEL::Presenter {

/// Name of the character's sandbox scene.
inline constexpr std::string_view kPlayerSandboxSceneName = "PlayerSandbox";

/// Registers "PlayerSandbox": the character above a stand-in for a drawn line (a box tagged
/// "Line" on layer 3) over the ground, a camera that follows it, and buttons that step the
/// phases ("Play" sets `Playing`, "GameOver" sets `GameOver`), drop a line on the character's
/// head ("Drop"), switch jump mode and slow fall (each reloads the scene) and reload it. A label
/// shows the phase, the animator's state and clip and the grounder's weight. The phase starts
/// at `Draw`, as in a stage; in jump mode the character sets `Playing` itself.
///
/// UI paths for replays: "SandboxCanvas/Play", "SandboxCanvas/GameOver", "SandboxCanvas/Drop",
/// "SandboxCanvas/Reload", "SandboxCanvas/Jump", "SandboxCanvas/SlowFall".
void RegisterPlayerSandbox(engine::SceneManager& scenes);

} // namespace PEL::Presenter
