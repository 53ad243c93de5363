#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class Transform;
}

namespace PEL::Presenter {

/// The data of one authored stage, on the stage's root object: how high the lava rises and where
/// the character starts.
class StagePresenter final : public engine::Component {
public:
    /// World height the lava ends at in this stage.
    float HeightMagma() const { return _heightMagma; }
    /// The current world position of the start marker; the stage object's own position when the
    /// marker is missing.
    glm::vec3 JumpStartPosition() const;

    void DumpState(nlohmann::json& out) const override;

    // Scene settings.
    float _heightMagma = 0.0f;
    engine::Handle<engine::GameObject> _jumpStartPosition;
    /// The stage's name as authored (for logs and dumps).
    std::string _stageName;
};

} // namespace PEL::Presenter
