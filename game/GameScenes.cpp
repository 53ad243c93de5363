#include "game/GameScenes.h"

#include "engine/scene/SceneManager.h"
#include "game/drawing/DrawSandbox.h"

namespace game {

void RegisterGameScenes(engine::SceneManager& scenes)
{
    PEL::RegisterDrawSandbox(scenes);
}

} // namespace game
