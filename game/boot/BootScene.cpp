/*
 * Registers the builder of the boot scene: a camera, a canvas with the title, and an object
 * carrying the launcher, which takes over from there.
 */
#include "game/boot/BootScene.h"

#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiFactory.h"
#include "game/boot/AppLauncher.h"
#include "game/boot/BootSettings.h"
#include "game/boot/DefaultDialogTemplate.h"

namespace Boot {

void RegisterBootScene(engine::SceneManager& scenes)
{
    scenes.Register(BootSceneName, [](engine::Scene& scene) {
        engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
        cameraObject.SetTag("MainCamera");
        cameraObject.AddComponent<engine::Camera>().backgroundColor = {0.93f, 0.55f, 0.24f, 1.0f};

        engine::GameObject& canvas = engine::UiFactory::Canvas(scene, "BootCanvas");
        engine::UiFactory::Text(canvas, "Title", {0.5f, 0.5f}, {0.0f, 240.0f}, {900.0f, 200.0f}, "Pelorin", 140.0f);

        engine::GameObject& launcherObject = scene.CreateObject("Launcher");
        auto& launcher = launcherObject.AddComponent<AppLauncher>();
        // Read inside the builder, so settings put in place after registration but before the
        // scene is built still count.
        launcher.SetDeveloperInfo(BootSettings::Current());
        // The launcher gets a function, not a finished dialog: each call builds one in the scene
        // passed as target.
        launcher.SetConsentDialogTemplate(
            [](engine::Scene& target) -> engine::GameObject& { return QV::QVL::BuildDefaultDialog(target); });
    });
}

} // namespace Boot
