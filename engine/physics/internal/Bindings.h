#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/ColliderShape.h"
#include "engine/physics/internal/MassAccumulator.h"

namespace engine {
class Collider;
class Transform;
class Rigidbody;
class CharacterJoint;
class LayerCollisionMatrix;
} // namespace engine

namespace engine::physics_internal {

class WorldImpl;
struct BodyBinding;
struct StaticGroup;

/// What a Bullet collision object's user index says its user pointer is.
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

/// A collider's life in the world. It is in exactly one place: a child of its body's compound
/// shape, a trigger object following its body, or a static object on its own.
struct ColliderBinding {
    WorldImpl* world = nullptr;
    Collider* collider = nullptr;
    /// Stable id for contact pairs (never reused within a world).
    std::uint32_t id = 0;
    /// The owning body, or nullptr while static.
    BodyBinding* body = nullptr;

    /// The Bullet solid; its user pointer is this binding.
    std::unique_ptr<btCollisionShape> shape;
    /// Static colliders and triggers: their own collision object (user pointer: this binding).
    std::unique_ptr<btCollisionObject> object;

    int storeIndex = -1;   ///< in WorldImpl::_colliders
    StaticGroup* group = nullptr; ///< while static: the statics whose objects share its object's parent
    int groupIndex = -1;          ///< in StaticGroup::members
    int childIndex = -1;   ///< in the body's inner compound and BodyBinding::children
    int triggerIndex = -1; ///< in BodyBinding::triggers
    int remoteIndex = -1;  ///< in BodyBinding::remote (parts on a descendant of the body's object)

    /// Pose relative to the body object (unscaled frame) while part of a body.
    btTransform local = btTransform::getIdentity();
    /// The scaled solid the Bullet shape was made from.
    ColliderShape geometry;
    MassContribution mass;
    std::uint64_t syncedVersion = 0;
    int layer = 0;
    bool trigger = false;
    /// The world's layer table, for the per-part filter Bullet calls inside compounds.
    const LayerCollisionMatrix* layers = nullptr;

    std::uint32_t LayerBit() const { return std::uint32_t{1} << layer; }
};

/// Static colliders whose objects share one parent (nullptr: objects with no parent). The
/// parent's version and children version tell whether any of them may have moved since the group
/// was last read, so a step reads one parent for a whole finished stroke of segments.
struct StaticGroup {
    /// The key only: it is read through a member's own parent, which is alive while the member is.
    const Transform* parent = nullptr;
    std::vector<ColliderBinding*> members;
    /// The latest transform version when the members were last read.
    std::uint64_t readAt = 0;
    int index = -1; ///< in WorldImpl::_staticGroups
};

/// A body's life in the world: a btRigidBody whose shape is an outer compound holding one inner
/// compound with every solid part placed in the body object's frame. The outer child transform
/// moves the parts so the Bullet origin is the centre of mass and its axes the principal axes;
/// a part added or removed changes the inner compound by one child and the outer transform once.
/// A body of exactly one part uses that part's own solid instead (its frame is the part's), which
/// is cheaper and lets Bullet sweep it continuously.
struct BodyBinding {
    WorldImpl* world = nullptr;
    Rigidbody* body = nullptr;
    int index = -1; ///< in WorldImpl::_bodies

    std::unique_ptr<btCompoundShape> inner;
    std::unique_ptr<btCompoundShape> outer;
    std::unique_ptr<btRigidBody> rigid;

    std::vector<ColliderBinding*> children; ///< by inner compound child index
    std::vector<ColliderBinding*> triggers;
    std::vector<ColliderBinding*> remote;

    MassAccumulator mass;
    /// Centre of mass and principal axes in the body object's frame.
    btTransform principal = btTransform::getIdentity();
    btTransform principalInverse = btTransform::getIdentity();

    std::uint64_t syncedVersion = 0;
    glm::vec3 lossyScale{1.0f};
    int layer = 0;
    /// Layers of the solid parts: a count per layer and the mask of those present.
    std::array<std::uint32_t, 32> layerCounts{};
    std::uint32_t layerBits = 0;
    /// Thinnest part seen, for the continuous detection sweep.
    float minThickness = 0.0f;

    bool hasTargetPosition = false;
    bool hasTargetRotation = false;
    bool movedThisStep = false;
    bool activeBeforeStep = false;
    glm::vec3 targetPosition{0.0f};
    glm::quat targetRotation{1.0f, 0.0f, 0.0f, 0.0f};

    /// Velocities just before the current step, for the relative velocity of new contacts.
    btVector3 preStepVelocity{0, 0, 0};
    btVector3 preStepAngular{0, 0, 0};
    btVector3 preStepCenter{0, 0, 0};
    /// Some position or rotation axis is frozen.
    bool constrained = false;
    /// Joints whose constraint links this body.
    int jointCount = 0;

    bool IsDynamic() const;
    /// The body object's world pose as Bullet has it.
    btTransform ObjectTransform() const { return rigid->getWorldTransform() * principalInverse; }
};

/// A joint's life in the world: its constraint while both its bodies are simulated.
struct JointBinding {
    WorldImpl* world = nullptr;
    CharacterJoint* joint = nullptr;
    int index = -1; ///< in WorldImpl::_joints
    std::unique_ptr<btTypedConstraint> constraint;
    /// The bodies the constraint links (b is null for a world joint).
    BodyBinding* a = nullptr;
    BodyBinding* b = nullptr;
    /// Joint frames in each object's unscaled frame; the constraint's frames are these moved into
    /// the bodies' centre-of-mass frames.
    btTransform frameInObjectA = btTransform::getIdentity();
    btTransform frameInObjectB = btTransform::getIdentity();
    /// The constraint failed to build for a reason that only a change fixes (logged once).
    bool reported = false;
};

/// The binding behind a Bullet collision object, by its user index.
inline BodyBinding* BodyOf(const btCollisionObject* object)
{
    return object->getUserIndex() == kBodyObject ? static_cast<BodyBinding*>(object->getUserPointer()) : nullptr;
}
inline ColliderBinding* ColliderOf(const btCollisionObject* object)
{
    return object->getUserIndex() == kColliderObject ? static_cast<ColliderBinding*>(object->getUserPointer()) : nullptr;
}
/// The body a collision object belongs to (itself, or a trigger's owner), or nullptr for statics.
inline BodyBinding* OwnerOf(const btCollisionObject* object)
{
    if (BodyBinding* body = BodyOf(object)) {
        return body;
    }
    ColliderBinding* collider = ColliderOf(object);
    return collider ? collider->body : nullptr;
}
/// Layers a collision object stands for.
inline std::uint32_t LayerBitsOf(const btCollisionObject* object)
{
    if (BodyBinding* body = BodyOf(object)) {
        return body->layerBits;
    }
    ColliderBinding* collider = ColliderOf(object);
    return collider ? collider->LayerBit() : 0u;
}

} // namespace engine::physics_internal
