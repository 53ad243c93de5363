#include "game/GameScenes.h"

#include "engine/scene/SceneManager.h"
#include "game/debug/DebugControls.h"
#include "game/debug/DebugWindowSandbox.h"

namespace game {

void RegisterGameScenes(engine::SceneManager& scenes)
{
    if (Hacking::DebugControlsBuilt()) {
        Hacking::RegisterDebugWindowSandbox(scenes);
    }
}

} // namespace game
