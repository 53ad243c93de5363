#pragma once

namespace engine {
class SceneManager;
}

namespace Hacking {

/// Name of the scene that shows the debug controls and window on their own.
inline constexpr const char* kDebugWindowSandboxSceneName = "DebugWindowSandbox";

/// Registers "DebugWindowSandbox": a spinning cube that stops while a window is open, a status line
/// with the stored stage, the time scale and every tunable, a finger-pointer marker, a stand-in
/// stage loop (the stored "StageNo", stepped and reloaded) and the debug controls.
void RegisterDebugWindowSandbox(engine::SceneManager& scenes);

} // namespace Hacking
