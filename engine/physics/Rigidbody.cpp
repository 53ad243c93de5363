/*
 * Keeps a body's settings in plain fields and, while the body is bound to a world, passes each
 * change on to Bullet. Enabling joins the current world or registers the body as waiting;
 * disabling and destruction undo either one. The binding decides where state lives: velocities are
 * read from and written to the Bullet body while bound, and the fields otherwise. Forces act on
 * the Bullet body at once, whereas move requests are left in the binding for the world to carry
 * out.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/physics/internal/Bindings.h"
#include "engine/physics/internal/BulletConvert.h"
#include "engine/physics/internal/WorldImpl.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {
using physics_internal::ToBt;
using physics_internal::ToGlm;

namespace {
bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
nlohmann::json ToJson(const glm::vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }
// Bits 2 to 64 add up to 126; bit 1 and anything from 128 up lie outside this mask.
constexpr int kKnownConstraintBits = RigidbodyConstraints::FreezeAll;

// Gives a factor per axis, 0 for frozen and 1 for free, so multiplying a velocity by it clears the
// frozen axes. Constraints 10 (2 + 8, x and z) give (0, 1, 0).
glm::vec3 LinearMask(int constraints)
{
    using namespace RigidbodyConstraints;
    return {(constraints & FreezePositionX) ? 0.0f : 1.0f, (constraints & FreezePositionY) ? 0.0f : 1.0f,
            (constraints & FreezePositionZ) ? 0.0f : 1.0f};
}
// The same for rotation about world axes: constraints 48 (16 + 32) give (0, 0, 1), which leaves
// only turning about z.
glm::vec3 AngularMask(int constraints)
{
    using namespace RigidbodyConstraints;
    return {(constraints & FreezeRotationX) ? 0.0f : 1.0f, (constraints & FreezeRotationY) ? 0.0f : 1.0f,
            (constraints & FreezeRotationZ) ? 0.0f : 1.0f};
}
} // namespace

Rigidbody::~Rigidbody()
{
    if (_binding) {
        _binding->world->RemoveBody(*this);
    }
    // A body enabled while no world was current has no binding but is registered as waiting, so
    // this runs whether or not the branch above did.
    physics_internal::WorldImpl::StopWaiting(*this);
}

void Rigidbody::OnEnable()
{
    // A repeated enable must not add the same body to a world twice.
    if (_binding) {
        return;
    }
    if (physics_internal::WorldImpl* world = physics_internal::WorldImpl::Current()) {
        world->AddBody(*this);
    } else {
        physics_internal::WorldImpl::Wait(*this);
    }
}

void Rigidbody::OnDisable()
{
    if (_binding) {
        _binding->world->RemoveBody(*this);
    }
    physics_internal::WorldImpl::StopWaiting(*this);
}

void Rigidbody::SetMass(float mass)
{
    // The isfinite test is needed for NaN, which would pass the comparison with zero.
    if (!std::isfinite(mass) || mass <= 0.0f) {
        Log::Error("Rigidbody on \"" + gameObject().Path() + "\": the mass must be finite and above zero, not " +
                   std::to_string(mass) + "; it stays " + std::to_string(_mass));
        return;
    }
    _mass = mass;
    if (_binding) {
        _binding->world->ApplyBodySettings(*_binding);
    }
}

void Rigidbody::SetKinematic(bool kinematic)
{
    // An unchanged value returns early, so the settings are not applied to the Bullet body again
    // for nothing.
    if (kinematic == _isKinematic) {
        return;
    }
    _isKinematic = kinematic;
    if (_binding) {
        _binding->world->ApplyBodySettings(*_binding);
    }
}

void Rigidbody::SetUseGravity(bool useGravity)
{
    if (useGravity == _useGravity) {
        return;
    }
    _useGravity = useGravity;
    if (_binding) {
        _binding->world->ApplyBodySettings(*_binding);
    }
}

void Rigidbody::SetDrag(float drag)
{
    if (!std::isfinite(drag) || drag < 0.0f) {
        Log::Error("Rigidbody on \"" + gameObject().Path() + "\": drag must be finite and not negative; it stays as it was");
        return;
    }
    _drag = drag;
    if (_binding) {
        _binding->world->ApplyBodySettings(*_binding);
    }
}

void Rigidbody::SetAngularDrag(float drag)
{
    if (!std::isfinite(drag) || drag < 0.0f) {
        Log::Error("Rigidbody on \"" + gameObject().Path() + "\": angular drag must be finite and not negative; it stays as it was");
        return;
    }
    _angularDrag = drag;
    if (_binding) {
        _binding->world->ApplyBodySettings(*_binding);
    }
}

// While bound, the live value is Bullet's; the field may be out of date and is not consulted.
glm::vec3 Rigidbody::Velocity() const { return _binding ? ToGlm(_binding->rigid->getLinearVelocity()) : _velocity; }

void Rigidbody::SetVelocity(const glm::vec3& velocity)
{
    if (!IsFinite(velocity)) {
        Log::Error("Rigidbody on \"" + gameObject().Path() + "\": the velocity must be finite; it stays as it was");
        return;
    }
    // Tested after the finiteness check, so a bad value is logged even on a kinematic body.
    if (_isKinematic) {
        return;
    }
    const glm::vec3 masked = velocity * LinearMask(_constraints);
    if (_binding) {
        _binding->rigid->setLinearVelocity(ToBt(masked));
        // Bullet does not move a sleeping body, so the new velocity would have no effect until
        // something else woke it.
        _binding->rigid->activate(true);
    } else {
        _velocity = masked;
    }
}

glm::vec3 Rigidbody::AngularVelocity() const
{
    return _binding ? ToGlm(_binding->rigid->getAngularVelocity()) : _angularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity)
{
    if (!IsFinite(velocity)) {
        Log::Error("Rigidbody on \"" + gameObject().Path() + "\": the angular velocity must be finite; it stays as it was");
        return;
    }
    if (_isKinematic) {
        return;
    }
    // Uses the rotation bits, not the position bits: with FreezeRotationX set, (3, 2, 0) becomes
    // (0, 2, 0).
    const glm::vec3 masked = velocity * AngularMask(_constraints);
    if (_binding) {
        _binding->rigid->setAngularVelocity(ToBt(masked));
        _binding->rigid->activate(true);
    } else {
        _angularVelocity = masked;
    }
}

void Rigidbody::SetConstraints(int constraints)
{
    // One unknown bit refuses the whole value: 5 is 4 + 1, and because of the 1 the y freeze is
    // not applied either.
    if ((constraints & ~kKnownConstraintBits) != 0) {
        Log::Error("Rigidbody on \"" + gameObject().Path() + "\": constraint bits " + std::to_string(constraints) +
                   " are not freeze bits (2, 4, 8, 16, 32, 64); they stay " + std::to_string(_constraints));
        return;
    }
    _constraints = constraints;
    // Clears the stored velocities on newly frozen axes, so an unbound body reports zero there.
    // Unfreezing later does not bring the old values back.
    _velocity *= LinearMask(constraints);
    _angularVelocity *= AngularMask(constraints);
    if (_binding) {
        _binding->world->ApplyBodySettings(*_binding);
    }
}

void Rigidbody::SetDetectionMode(CollisionDetectionMode mode)
{
    const int value = static_cast<int>(mode);
    // A cast from an integer can produce an enum value with no name, so the range is checked
    // before it is stored.
    if (value < 0 || value > 3) {
        Log::Error("Rigidbody on \"" + gameObject().Path() + "\": collision detection mode " + std::to_string(value) +
                   " is not 0 to 3; it stays as it was");
        return;
    }
    _detectionMode = mode;
    if (_binding) {
        _binding->world->ApplyBodySettings(*_binding);
    }
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode)
{
    if (!IsFinite(force)) {
        Log::Error("Rigidbody on \"" + gameObject().Path() + "\": AddForce needs a finite force; nothing was applied");
        return;
    }
    // Nothing is queued: a force given while the body is outside a world is lost, not applied when
    // it joins.
    if (!_binding || _isKinematic) {
        return;
    }
    btRigidBody& rigid = *_binding->rigid;
    switch (mode) {
    case ForceMode::Force:
        rigid.applyCentralForce(ToBt(force));
        break;
    case ForceMode::Acceleration:
        // Bullet divides a force by the mass, so multiplying first cancels it: acceleration 3 on
        // mass 4 becomes force 12, and 12 / 4 is 3 again.
        rigid.applyCentralForce(ToBt(force * _mass));
        break;
    case ForceMode::Impulse:
        // An impulse changes the velocity immediately, without waiting for the step: 6 on mass 2
        // adds 3.
        rigid.applyCentralImpulse(ToBt(force));
        break;
    case ForceMode::VelocityChange:
        rigid.applyCentralImpulse(ToBt(force * _mass));
        break;
    }
    rigid.activate(true);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode)
{
    if (!IsFinite(force) || !IsFinite(position)) {
        Log::Error("Rigidbody on \"" + gameObject().Path() + "\": AddForceAtPosition needs a finite force and position; nothing was applied");
        return;
    }
    if (!_binding || _isKinematic) {
        return;
    }
    btRigidBody& rigid = *_binding->rigid;
    // Bullet wants the offset from the centre of mass, not a world point. An arm of (1, 0, 0) with
    // a force of (0, 10, 0) gives a torque of (0, 0, 10); a zero arm gives none.
    const btVector3 arm = ToBt(position) - rigid.getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force:
        rigid.applyForce(ToBt(force), arm);
        break;
    case ForceMode::Acceleration:
        // Multiplying by the mass cancels it for the linear motion only; the turning still depends
        // on the body's inertia.
        rigid.applyForce(ToBt(force * _mass), arm);
        break;
    case ForceMode::Impulse:
        rigid.applyImpulse(ToBt(force), arm);
        break;
    case ForceMode::VelocityChange:
        rigid.applyImpulse(ToBt(force * _mass), arm);
        break;
    }
    rigid.activate(true);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode)
{
    if (!IsFinite(torque)) {
        Log::Error("Rigidbody on \"" + gameObject().Path() + "\": AddTorque needs a finite torque; nothing was applied");
        return;
    }
    if (!_binding || _isKinematic) {
        return;
    }
    btRigidBody& rigid = *_binding->rigid;
    // Bullet keeps the inverse inertia in world axes, so inverting it yields the inertia itself.
    // Multiplying an angular acceleration or velocity change by it gives the torque or impulse
    // that produces it, as the mass does in AddForce.
    const btMatrix3x3 inertia = rigid.getInvInertiaTensorWorld().inverse();
    switch (mode) {
    case ForceMode::Force:
        rigid.applyTorque(ToBt(torque));
        break;
    case ForceMode::Acceleration:
        rigid.applyTorque(inertia * ToBt(torque));
        break;
    case ForceMode::Impulse:
        rigid.applyTorqueImpulse(ToBt(torque));
        break;
    case ForceMode::VelocityChange:
        rigid.applyTorqueImpulse(inertia * ToBt(torque));
        break;
    }
    rigid.activate(true);
}

// A body outside a world counts as not sleeping.
bool Rigidbody::IsSleeping() const { return _binding && _binding->rigid->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::WakeUp()
{
    if (_binding && !_isKinematic) {
        _binding->rigid->activate(true);
    }
}

void Rigidbody::Sleep()
{
    if (_binding && !_isKinematic) {
        btRigidBody& rigid = *_binding->rigid;
        // Velocities are zeroed first, so that a later wake-up does not resume the old motion.
        rigid.setLinearVelocity(btVector3(0, 0, 0));
        rigid.setAngularVelocity(btVector3(0, 0, 0));
        // The forced variant sets the state even where Bullet's ordinary setter would keep the
        // present one, such as with deactivation disabled.
        rigid.forceActivationState(ISLAND_SLEEPING);
    }
}

glm::vec3 Rigidbody::WorldCenterOfMass() const
{
    // Without a binding no compound shape is known here, so the object's own position stands in.
    return _binding ? ToGlm(_binding->rigid->getCenterOfMassPosition()) : transform().Position();
}

glm::vec3 Rigidbody::CenterOfMass() const
{
    return _binding ? ToGlm(_binding->principal.getOrigin()) : glm::vec3(0.0f);
}

void Rigidbody::MovePosition(const glm::vec3& position)
{
    if (!IsFinite(position)) {
        Log::Error("Rigidbody on \"" + gameObject().Path() + "\": MovePosition needs a finite position; it was not moved");
        return;
    }
    if (!_binding) {
        transform().SetPosition(position);
        return;
    }
    // Only records the target, so the Transform is unchanged when this returns, and a second call
    // before the target is used replaces the first. The separate flag is needed because every
    // finite position, the origin included, is a valid target.
    _binding->targetPosition = position;
    _binding->hasTargetPosition = true;
}

void Rigidbody::MoveRotation(const glm::quat& rotation)
{
    // A length near zero is refused because normalizing would divide by it.
    if (!std::isfinite(rotation.w) || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) ||
        !std::isfinite(rotation.z) || glm::length(rotation) < 1e-6f) {
        Log::Error("Rigidbody on \"" + gameObject().Path() + "\": MoveRotation needs a finite, non-zero rotation; it was not turned");
        return;
    }
    if (!_binding) {
        transform().SetRotation(glm::normalize(rotation));
        return;
    }
    // Callers need not pass a unit quaternion: w = 2 with x, y and z at 0 is stored as w = 1, no
    // rotation.
    _binding->targetRotation = glm::normalize(rotation);
    _binding->hasTargetRotation = true;
}

nlohmann::json Rigidbody::Dump() const
{
    // Velocities and centre of mass go through the accessors, so a bound body shows Bullet's live
    // values. Constraints and detection mode appear as raw numbers.
    return {
        {"kind", "Rigidbody"},
        {"mass", _mass},
        {"kinematic", _isKinematic},
        {"useGravity", _useGravity},
        {"drag", _drag},
        {"angularDrag", _angularDrag},
        {"velocity", ToJson(Velocity())},
        {"angularVelocity", ToJson(AngularVelocity())},
        {"constraints", _constraints},
        {"collisionDetectionMode", static_cast<int>(_detectionMode)},
        {"sleeping", IsSleeping()},
        {"simulated", IsSimulated()},
        {"worldCenterOfMass", ToJson(WorldCenterOfMass())},
    };
}

// Replaces whatever the caller had in `out` instead of merging into it.
void Rigidbody::DumpState(nlohmann::json& out) const { out = Dump(); }

} // namespace engine
