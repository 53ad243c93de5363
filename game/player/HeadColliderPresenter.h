#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class SphereCollider;
}

namespace PEL::Presenter {

class PlayerPresenter;

/// On the character's head: when its sphere collider touches the drawn object (tagged "Line"),
/// in any phase, the sphere goes off (so it happens once) and the character dies.
class HeadColliderPresenter final : public engine::Component {
public:
    /// Finds the sphere collider on this object.
    void OnCreate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Set by the scene.
    engine::Handle<PlayerPresenter> _playerPresenter;

private:
    engine::Handle<engine::SphereCollider> _sphereCollider;
};

} // namespace PEL::Presenter
