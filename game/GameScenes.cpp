#include "game/GameScenes.h"

#include "engine/scene/SceneManager.h"
#include "game/flow/FlowScenes.h"

namespace game {

void RegisterGameScenes(engine::SceneManager& scenes)
{
    RegisterFlowScenes(scenes);
}

} // namespace game
