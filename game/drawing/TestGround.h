#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class BoxCollider;
class GameObject;
class Rigidbody;
} // namespace engine

namespace PEL::Presenter {

/// A marker on test grounds of a scene: takes its object's box collider when created and does
/// nothing more (the target body and the centre are set in the scene and not read).
class TestGround : public engine::Component {
public:
    /// Takes the box collider of this object (empty if there is none).
    void OnCreate() override;

    engine::BoxCollider* BoxCollider() const { return _boxCollider.Get(); }

    engine::Handle<engine::Rigidbody> _rigidTarget;
    engine::Handle<engine::GameObject> _transCenter;

private:
    engine::Handle<engine::BoxCollider> _boxCollider;
};

} // namespace PEL::Presenter
