/*
 * Keeps the world's joint bindings and gives each one a Bullet cone-twist constraint while the
 * bodies it needs are simulated. Join hands a joint to the current world or parks it in a shared
 * waiting list, which AdoptWaitingJoints empties into a world and RemoveAllJoints refills. Adding
 * a joint only records it; BuildJoints makes the constraint later, and skips joints that already
 * have one. Dropping a constraint leaves the binding in place, so the next BuildJoints can make it
 * anew.
 */
#include <algorithm>
#include <cmath>

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>

#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletConvert.h"
#include "engine/physics/internal/WorldImpl.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

namespace engine::physics_internal {
namespace {

// Plain pointers that own nothing, so a joint must pass through Forget before it is destroyed.
std::vector<CharacterJoint*> g_waitingJoints;

/// Bullet's cone-twist limit jitters at a span of exactly zero; this is as stiff as it goes.
constexpr float kMinimumSpanDegrees = 1.0f;

// Takes degrees and returns radians: 90 gives about 1.571, while 0 is raised to 1 degree, about
// 0.0175.
btScalar Span(float degrees) { return btScalar(std::max(degrees, kMinimumSpanDegrees) * SIMD_PI / 180.0f); }

/// The joint frame in its object's unscaled frame: the anchor, x along the twist axis, y along the
/// swing axis (made orthogonal).
btTransform JointFrame(const CharacterJoint& joint)
{
    const glm::vec3 anchor = joint.Anchor() * joint.transform().LossyScale();
    const glm::vec3 x = glm::normalize(joint.Axis());
    // Only the part of the swing axis perpendicular to x survives: x = (1,0,0) with swing axis
    // (1,1,0) gives z = (0,0,1) and y = (0,1,0).
    const glm::vec3 z = glm::normalize(glm::cross(x, joint.SwingAxis()));
    const glm::vec3 y = glm::cross(z, x);
    // btMatrix3x3 takes its elements row by row, so the three axes end up as its columns.
    const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    return btTransform(basis, ToBt(anchor));
}

} // namespace

void WorldImpl::Join(CharacterJoint& joint)
{
    if (joint._binding) {
        return;
    }
    if (WorldImpl* world = Current()) {
        world->AddJoint(joint);
    } else if (std::find(g_waitingJoints.begin(), g_waitingJoints.end(), &joint) == g_waitingJoints.end()) {
        g_waitingJoints.push_back(&joint);
    }
}

void WorldImpl::Forget(CharacterJoint& joint)
{
    std::erase(g_waitingJoints, &joint);
    if (JointBinding* binding = joint._binding) {
        binding->world->RemoveJoint(*binding);
    }
}

// The rest pose stays captured, so the rebuilt constraint takes the new settings but keeps its old
// reference pose.
void WorldImpl::JointChanged(CharacterJoint& joint)
{
    if (JointBinding* binding = joint._binding) {
        binding->world->DropConstraint(*binding);
        binding->reported = false;
    }
}

void WorldImpl::AdoptWaitingJoints(WorldImpl& world)
{
    for (CharacterJoint* joint : std::exchange(g_waitingJoints, {})) {
        world.AddJoint(*joint);
    }
}

void WorldImpl::AddJoint(CharacterJoint& joint)
{
    auto owned = std::make_unique<JointBinding>();
    owned->world = this;
    owned->joint = &joint;
    owned->index = static_cast<int>(_joints.size());
    joint._binding = owned.get();
    _joints.push_back(std::move(owned));
}

void WorldImpl::RemoveJoint(JointBinding& binding)
{
    // Must come first: it takes the constraint out of Bullet and corrects the bodies' joint counts
    // while the binding still exists.
    DropConstraint(binding);
    binding.joint->_binding = nullptr;
    const auto index = static_cast<std::size_t>(binding.index);
    // The last binding fills the gap and takes over its index; removing 0 of three moves number 2
    // to slot 0. The pop then destroys `binding`.
    std::swap(_joints[index], _joints.back());
    _joints[index]->index = static_cast<int>(index);
    _joints.pop_back();
}

void WorldImpl::DropConstraint(JointBinding& binding)
{
    if (!binding.constraint) {
        return;
    }
    // Bullet holds only a raw pointer, so it has to let go before reset destroys the constraint.
    _bullet->removeConstraint(binding.constraint.get());
    binding.constraint.reset();
    for (BodyBinding* body : {binding.a, binding.b}) {
        if (body) {
            --body->jointCount;
            // A sleeping body would otherwise hang where the joint had held it.
            body->rigid->activate(true);
        }
    }
    binding.a = nullptr;
    binding.b = nullptr;
}

void WorldImpl::DropJointsOf(BodyBinding& body)
{
    if (body.jointCount == 0) {
        return;
    }
    for (auto& joint : _joints) {
        if (joint->a == &body || joint->b == &body) {
            DropConstraint(*joint);
        }
    }
}

void WorldImpl::RemoveAllJoints()
{
    while (!_joints.empty()) {
        // Fetched before RemoveJoint, which destroys the binding that leads to it.
        CharacterJoint& joint = *_joints.back()->joint;
        RemoveJoint(*_joints.back());
        g_waitingJoints.push_back(&joint);
    }
}

void WorldImpl::BuildJoints()
{
    for (auto& owned : _joints) {
        JointBinding& binding = *owned;
        if (binding.constraint) {
            continue;
        }
        CharacterJoint& joint = *binding.joint;
        Rigidbody* own = joint.gameObject().GetComponent<Rigidbody>();
        if (!own || !own->_binding || own->_binding->world != this) {
            if (!own && !binding.reported) {
                binding.reported = true;
                Log::Error("CharacterJoint on \"" + joint.gameObject().Path() + "\": its object has no Rigidbody; the joint does nothing");
            }
            continue;
        }
        BodyBinding* other = nullptr;
        // A lost connection is skipped here, not treated as a joint to the world, which would pin
        // the body in space.
        if (joint._hasConnection) {
            Rigidbody* connected = joint._connected.Get();
            if (!connected || !connected->_binding || connected->_binding->world != this) {
                // Gone, or not simulated for now.
                continue;
            }
            other = connected->_binding;
        }
        if (!joint._restCaptured) {
            // A world joint that was never placed holds where it first takes effect.
            joint._restPosition = joint.transform().Position();
            joint._restRotation = joint.transform().Rotation();
            joint._restCaptured = true;
        }
        BodyBinding& a = *own->_binding;
        binding.a = &a;
        binding.b = other;
        binding.frameInObjectA = JointFrame(joint);
        // The rest pose is relative to the connected object, or to the world without one. With
        // rest position (0,5,0), no rotation and an anchor at (0,1,0), a world joint holds at
        // (0,6,0).
        binding.frameInObjectB = MakeTransform(joint._restPosition, joint._restRotation) * binding.frameInObjectA;
        // Bullet measures frames from the centre of mass and principal axes, hence the change from
        // object space.
        const btTransform frameA = a.principalInverse * binding.frameInObjectA;
        const btTransform frameB = other ? other->principalInverse * binding.frameInObjectB : binding.frameInObjectB;
        btRigidBody& rigidB = other ? *other->rigid : btTypedConstraint::getFixedBody();
        auto constraint = std::make_unique<btConeTwistConstraint>(*a.rigid, rigidB, frameA, frameB);
        // Bullet's first span limits swing about the frame's z and its second about y, the swing
        // axis, so Swing1Limit goes second.
        constraint->setLimit(Span(joint.Swing2Limit()), Span(joint.Swing1Limit()), Span(joint.TwistLimit()));
        // The flag turns off collisions between the two linked bodies.
        _bullet->addConstraint(constraint.get(), true);
        binding.constraint = std::move(constraint);
        ++a.jointCount;
        a.rigid->activate(true);
        if (other) {
            ++other->jointCount;
            other->rigid->activate(true);
        }
    }
}

void WorldImpl::UpdateJointFrames(BodyBinding& body)
{
    for (auto& owned : _joints) {
        JointBinding& binding = *owned;
        if (!binding.constraint || (binding.a != &body && binding.b != &body)) {
            continue;
        }
        // The object-space frames do not depend on the centre of mass, so the stored ones are
        // converted again and the constraint is kept.
        const btTransform frameA = binding.a->principalInverse * binding.frameInObjectA;
        const btTransform frameB = binding.b ? binding.b->principalInverse * binding.frameInObjectB : binding.frameInObjectB;
        static_cast<btConeTwistConstraint*>(binding.constraint.get())->setFrames(frameA, frameB);
    }
}

} // namespace engine::physics_internal
