#pragma once

#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/physics/ColliderShape.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace physics_internal {
struct ColliderBinding;
class WorldImpl;
} // namespace physics_internal

/// Base of the solid parts of the physics world (BoxCollider, SphereCollider, CapsuleCollider).
///
/// Placement: a collider sits on its object, offset by Center() (in the object's scaled local
/// frame) and follows the object's lossy scale. A collider whose object or an ancestor has a
/// Rigidbody is part of the nearest such body (its compound shape); one without is static, and
/// follows its transform whenever code moves it. The collider uses its object's layer.
///
/// Lifetime: it joins the current PhysicsWorld when enabled and leaves when disabled or destroyed;
/// with no world it waits and joins the next world created.
class Collider : public Component {
public:
    ~Collider() override;

    /// Centre of the solid in the object's local frame (scaled with the object).
    const glm::vec3& Center() const { return _center; }
    void SetCenter(const glm::vec3& center);

    /// A trigger is passed through: it reports OnTriggerEnter instead of pushing.
    bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool isTrigger);

    const PhysicsMaterial& Material() const { return _material; }
    /// Friction and bounciness must be finite and non-negative; a bad material is refused and logged.
    void SetMaterial(const PhysicsMaterial& material);

    /// The body this collider is part of: the nearest enabled Rigidbody on its object or an ancestor.
    Rigidbody* AttachedRigidbody() const;

    /// The solid in world units under a given lossy scale.
    virtual ColliderShape ScaledShape(const glm::vec3& lossyScale) const = 0;
    /// The solid under the transform's current lossy scale.
    ColliderShape WorldShape() const;
    /// World position of the solid's centre.
    glm::vec3 WorldCenter() const;
    /// World rotation of the solid (its object's).
    glm::quat WorldRotation() const;
    /// World axis-aligned bounds of the solid as the transform now places it.
    ColliderBounds Bounds() const;

    /// "BoxCollider", "SphereCollider" or "CapsuleCollider".
    virtual std::string_view KindName() const = 0;
    /// A description for dumps: kind, centre, dimensions, world transform, tag, layer, material,
    /// trigger flag, bounds and attached body.
    nlohmann::json Dump() const;
    /// --dump shows Dump().
    void DumpState(nlohmann::json& out) const override;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider() = default;
    /// Subclasses call this after any change of their dimensions.
    void NotifyShapeChanged();
    /// Adds the kind's own dimensions to a dump.
    virtual void DumpDimensions(nlohmann::json& out) const = 0;

private:
    friend class PhysicsWorld;
    friend class physics_internal::WorldImpl;

    glm::vec3 _center{0.0f};
    PhysicsMaterial _material;
    bool _isTrigger = false;
    /// Set while the collider is part of a world.
    physics_internal::ColliderBinding* _binding = nullptr;
    bool _waiting = false;
};

} // namespace engine
