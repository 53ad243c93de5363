#include "app/DemoScene.h"

#include <string>

#include "engine/scene/SceneManager.h"

namespace app {

void RegisterDemoScene(engine::SceneManager& scenes)
{
    scenes.Register(std::string(kDemoSceneName), [](engine::Scene& scene) {
        scene.CreateObject("Platform");
    });
}

} // namespace app
