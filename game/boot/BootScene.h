#pragma once

namespace engine {
class SceneManager;
}

namespace Boot {

/// The name of the scene the game starts in.
inline constexpr const char* BootSceneName = "Boot";

/// Registers the boot scene: a plain start screen and the launcher (AppLauncher) with the boot
/// settings (BootSettings::Current()) and the game's consent dialog.
void RegisterBootScene(engine::SceneManager& scenes);

} // namespace Boot
