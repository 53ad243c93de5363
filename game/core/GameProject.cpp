#include "game/core/GameProject.h"

#include "engine/scene/SceneManager.h"
#include "game/core/CoreComponentsInstaller.h"
#include "game/flow/GameSceneHolder.h"

namespace game {

ProjectStart StartProject(engine::SceneManager& scenes)
{
    GSM::GameSceneHolder::LoadResult holder = GSM::GameSceneHolder::Load(GSM::GameSceneHolder::DefaultFile());
    if (!holder.holder) {
        return {nullptr, holder.error};
    }
    // TODO(lead): refuse unregistered names here (CheckScenesRegistered) once "Game" is registered.
    return {PEL::Installer::CoreComponentsInstaller(holder.holder).BuildProjectContainer(scenes), {}};
}

} // namespace game
