#include "game/GameScenes.h"

#include "engine/scene/SceneManager.h"
#include "game/flow/FlowScenes.h"
#include "game/screens/OverlaysSandbox.h"

namespace game {

void RegisterGameScenes(engine::SceneManager& scenes)
{
    RegisterFlowScenes(scenes);
    PEL::Presenter::RegisterOverlaysSandbox(scenes);
}

} // namespace game
