#pragma once

#include <string_view>

namespace engine {
class SceneManager;
}

namespace app {

inline constexpr std::string_view kDemoSceneName = "EngineDemo";

/// Registers the engine demo scene: bodies dropped onto a platform by the pointer.
void RegisterDemoScene(engine::SceneManager& scenes);

} // namespace app
