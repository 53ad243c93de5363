#include "game/GameScenes.h"

#include "engine/scene/SceneManager.h"
#include "game/boot/BootScene.h"

namespace game {

void RegisterGameScenes(engine::SceneManager& scenes)
{
    Boot::RegisterBootScene(scenes);
}

} // namespace game
