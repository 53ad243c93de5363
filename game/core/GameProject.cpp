#include "game/core/GameProject.h"

#include "engine/scene/SceneManager.h"
#include "game/core/CoreComponentsInstaller.h"
#include "game/flow/GameSceneHolder.h"

#include <string>
#include <utility>

namespace game {

ProjectStart StartProject(engine::SceneManager& scenes)
{
    GSM::GameSceneHolder::LoadResult holder = GSM::GameSceneHolder::Load(GSM::GameSceneHolder::DefaultFile());
    if (!holder.holder) {
        return {nullptr, holder.error};
    }
    // A content scene name that no builder registers would only fail at the first scene change.
    if (std::string error = holder.holder->CheckScenesRegistered(scenes); !error.empty()) {
        return {nullptr, std::move(error)};
    }
    return {PEL::Installer::CoreComponentsInstaller(holder.holder).BuildProjectContainer(scenes), {}};
}

} // namespace game
