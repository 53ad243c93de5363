#include "game/GameScenes.h"

#include "engine/scene/SceneManager.h"
#include "game/input/InputSandbox.h"

namespace game {

void RegisterGameScenes(engine::SceneManager& scenes)
{
    PEL::Presenter::RegisterInputSandbox(scenes);
}

} // namespace game
