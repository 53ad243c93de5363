/*
 * Answers where the character starts in a stage and dumps the stage's settings; the dump goes
 * through the same lookup, so it shows the fallback position when no marker resolves.
 */
#include "game/core/StagePresenter.h"

#include <nlohmann/json.hpp>

#include "engine/scene/GameObject.h"

namespace PEL::Presenter {

glm::vec3 StagePresenter::JumpStartPosition() const
{
    if (engine::GameObject* marker = _jumpStartPosition.Get()) {
        return marker->transform().Position();
    }
    return transform().Position();
}

void StagePresenter::DumpState(nlohmann::json& out) const
{
    out["_heightMagma"] = _heightMagma;
    const glm::vec3 start = JumpStartPosition();
    out["jumpStartPosition"] = {start.x, start.y, start.z};
    out["_stageName"] = _stageName;
}

} // namespace PEL::Presenter
