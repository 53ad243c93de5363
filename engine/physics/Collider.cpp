/*
 * Ties a collider component to the physics world and answers where its solid lies. Enabling adds
 * it to the current world or puts it on a waiting list; disabling and destruction undo both. While
 * _binding is set the collider belongs to a world, and setters forward their changes through it;
 * otherwise they only store the value. The placement queries read the transform on every call and
 * get the dimensions from the subclass through ScaledShape.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/Bindings.h"
#include "engine/physics/internal/WorldImpl.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
nlohmann::json ToJson(const glm::vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }
} // namespace

Collider::~Collider()
{
    // Normally gone already (OnDisable); a component freed without its hooks still leaves cleanly.
    if (_binding) {
        // The derived part is already destroyed at this point, so nothing reached from here may
        // rely on KindName or ScaledShape.
        _binding->world->RemoveCollider(*this);
    }
    physics_internal::WorldImpl::StopWaiting(*this);
}

void Collider::OnEnable()
{
    // Enabling a collider that is already in a world must not add it a second time.
    if (_binding) {
        return;
    }
    if (physics_internal::WorldImpl* world = physics_internal::WorldImpl::Current()) {
        world->AddCollider(*this);
    } else {
        physics_internal::WorldImpl::Wait(*this);
    }
}

void Collider::OnDisable()
{
    if (_binding) {
        _binding->world->RemoveCollider(*this);
    }
    // Runs whether or not there was a binding, since a collider enabled without a world is only
    // waiting and would otherwise still be on the list.
    physics_internal::WorldImpl::StopWaiting(*this);
}

void Collider::NotifyShapeChanged()
{
    if (_binding) {
        _binding->world->RefreshCollider(*_binding);
    }
}

void Collider::SetCenter(const glm::vec3& center)
{
    if (!IsFinite(center)) {
        Log::Error(std::string(KindName()) + " on \"" + gameObject().Path() + "\": the centre must be finite; it stays as it was");
        return;
    }
    if (center == _center) {
        return;
    }
    _center = center;
    NotifyShapeChanged();
}

void Collider::SetTrigger(bool isTrigger)
{
    if (isTrigger == _isTrigger) {
        return;
    }
    _isTrigger = isTrigger;
    // The trigger flag takes the same refresh path as a change of dimensions.
    NotifyShapeChanged();
}

void Collider::SetMaterial(const PhysicsMaterial& material)
{
    if (!std::isfinite(material.friction) || !std::isfinite(material.bounciness) || material.friction < 0.0f ||
        material.bounciness < 0.0f) {
        Log::Error(std::string(KindName()) + " on \"" + gameObject().Path() +
                   "\": friction and bounciness must be finite and not negative; the material stays as it was");
        return;
    }
    _material = material;
    // A material change has its own notification and does not go through the shape refresh. Unlike
    // the other setters, this one also notifies when the value is equal.
    if (_binding) {
        _binding->world->MaterialChanged(*_binding);
    }
}

Rigidbody* Collider::AttachedRigidbody() const
{
    if (_binding) {
        // In a world, the binding decides and the hierarchy is not searched; a binding without a
        // body means a static collider.
        return _binding->body ? _binding->body->body : nullptr;
    }
    // Outside a world, climb from this object towards the root. A disabled body, or one about to
    // be destroyed, is passed over and the search goes on, so an enabled body on the parent can
    // still be found.
    for (const Transform* t = &transform(); t; t = t->Parent()) {
        for (const auto& component : t->gameObject().Components()) {
            if (auto* body = dynamic_cast<Rigidbody*>(component.get());
                body && body->Enabled() && !body->IsDestroyRequested()) {
                return body;
            }
        }
    }
    return nullptr;
}

ColliderShape Collider::WorldShape() const { return ScaledShape(transform().LossyScale()); }

glm::vec3 Collider::WorldCenter() const { return transform().TransformPoint(_center); }

glm::quat Collider::WorldRotation() const { return transform().Rotation(); }

ColliderBounds Collider::Bounds() const
{
    const glm::vec3 half = WorldShape().HalfExtents();
    const glm::mat3 rotation = glm::mat3_cast(glm::normalize(WorldRotation()));
    // Extent of a rotated box along each world axis: sum of |axis component| x half extents.
    glm::vec3 extent(0.0f);
    for (int axis = 0; axis < 3; ++axis) {
        // Each matrix column is a local axis in world space. A box with half extents (1, 1, 1)
        // turned 45 degrees about z reaches 0.707 + 0.707, about 1.414, along world x and y, and
        // still 1 along z.
        extent += glm::abs(rotation[axis]) * half[axis];
    }
    const glm::vec3 center = WorldCenter();
    return {center - extent, center + extent};
}

nlohmann::json Collider::Dump() const
{
    const Transform& t = transform();
    const glm::quat rotation = t.Rotation();
    const ColliderBounds bounds = Bounds();
    const Rigidbody* body = AttachedRigidbody();
    // The position is that of the object itself, without the centre offset, while the bounds
    // include it. The rotation is written with w first.
    nlohmann::json out = {
        {"kind", KindName()},
        {"center", ToJson(_center)},
        {"trigger", _isTrigger},
        {"enabled", Enabled()},
        {"tag", gameObject().Tag()},
        {"layer", gameObject().Layer()},
        {"material", {{"friction", _material.friction}, {"bounciness", _material.bounciness}}},
        {"position", ToJson(t.Position())},
        {"rotation", nlohmann::json::array({rotation.w, rotation.x, rotation.y, rotation.z})},
        {"lossyScale", ToJson(t.LossyScale())},
        {"bounds", {{"min", ToJson(bounds.min)}, {"max", ToJson(bounds.max)}}},
        {"attachedRigidbody", body ? nlohmann::json(body->gameObject().Path()) : nlohmann::json(nullptr)},
    };
    DumpDimensions(out);
    return out;
}

// Replaces whatever the caller had in the output instead of adding to it.
void Collider::DumpState(nlohmann::json& out) const { out = Dump(); }

} // namespace engine
