#include "game/GameScenes.h"

#include "engine/scene/SceneManager.h"

namespace game {

void RegisterGameScenes(engine::SceneManager& scenes)
{
    (void)scenes;
}

} // namespace game
