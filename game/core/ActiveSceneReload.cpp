/*
 * Restarts the running stage by loading the active scene's own name in Single mode.
 */
#include "game/core/ActiveSceneReload.h"

#include <string>

#include "engine/platform/Log.h"
#include "engine/scene/SceneManager.h"

namespace Util {

void ReloadActiveScene()
{
    engine::SceneManager* scenes = engine::SceneManager::Current();
    // A missing manager and a missing scene both end as null, so one check covers them.
    engine::Scene* active = scenes ? scenes->ActiveScene() : nullptr;
    if (!active) {
        engine::Log::Error("No active scene to reload; the stage stays as it is");
        return;
    }
    const std::string name = active->Name();
    (void)scenes->LoadSceneAsync(name, engine::LoadSceneMode::Single);
}

} // namespace Util
