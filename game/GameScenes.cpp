#include "game/GameScenes.h"

#include "engine/scene/SceneManager.h"
#include "game/drawing/DrawSandbox.h"
#include "game/input/InputSandbox.h"
#include "game/player/PlayerSandbox.h"

namespace game {

void RegisterGameScenes(engine::SceneManager& scenes)
{
    PEL::RegisterDrawSandbox(scenes);
    PEL::Presenter::RegisterInputSandbox(scenes);
    PEL::Presenter::RegisterPlayerSandbox(scenes);
}

} // namespace game
