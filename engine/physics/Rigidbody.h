#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
namespace physics_internal {
struct BodyBinding;
class WorldImpl;
} // namespace physics_internal

/// How AddForce and AddTorque apply their vector.
enum class ForceMode {
    /// A force in newtons over the next step (mass matters).
    Force,
    /// An acceleration over the next step (mass ignored).
    Acceleration,
    /// An instant change of momentum (mass matters).
    Impulse,
    /// An instant change of velocity (mass ignored).
    VelocityChange,
};

/// Collision detection of a body. The continuous modes sweep a body that moves more than about half
/// its thickness in a step, so a small fast body does not pass through thin colliders.
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };

/// Constraint bits of a body (world axes); combine with |.
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 2;
inline constexpr int FreezePositionY = 4;
inline constexpr int FreezePositionZ = 8;
inline constexpr int FreezePosition = 14;
inline constexpr int FreezeRotationX = 16;
inline constexpr int FreezeRotationY = 32;
inline constexpr int FreezeRotationZ = 64;
inline constexpr int FreezeRotation = 112;
inline constexpr int FreezeAll = 126;
} // namespace RigidbodyConstraints

/// A rigid body on its object. The colliders on the object and on its descendants (up to any
/// descendant with its own body) form its compound shape; it turns about the centre of mass of
/// those solids (uniform density, trigger colliders excluded). Dynamic bodies write their pose to
/// their Transform after each step; moving the Transform by code teleports the body at the next
/// step. A kinematic body follows its Transform or MovePosition/MoveRotation and pushes dynamic
/// bodies it meets.
///
/// It joins the current PhysicsWorld when enabled and leaves when disabled or destroyed (its
/// colliders then go to the next body up, or become static); with no world it waits.
class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    float Mass() const { return _mass; }
    /// Must be finite and above zero; a bad mass is refused and logged.
    void SetMass(float mass);

    bool IsKinematic() const { return _isKinematic; }
    void SetKinematic(bool kinematic);

    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity);

    /// Linear drag per second (0 = none); finite, non-negative.
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    /// Angular drag per second (default 0.05); finite, non-negative.
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);

    /// Velocity of the centre of mass (world units per second).
    glm::vec3 Velocity() const;
    /// Frozen position axes keep a zero velocity. Ignored on a kinematic body.
    void SetVelocity(const glm::vec3& velocity);
    /// Angular velocity in radians per second about world axes.
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& velocity);

    /// RigidbodyConstraints bits; unknown bits are refused and logged.
    int Constraints() const { return _constraints; }
    void SetConstraints(int constraints);

    CollisionDetectionMode DetectionMode() const { return _detectionMode; }
    void SetDetectionMode(CollisionDetectionMode mode);

    /// Applies a force at the centre of mass. Ignored on kinematic bodies and bodies not in a world.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    /// Applies a force at a world position (it may also turn the body).
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    /// True while the body rests and the simulation skips it.
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    /// World position of the centre of mass.
    glm::vec3 WorldCenterOfMass() const;
    /// Centre of mass in the object's local (unscaled) frame.
    glm::vec3 CenterOfMass() const;

    /// Kinematic bodies: move to this world position during the next step (pushing what is in the
    /// way). Dynamic bodies are teleported there at the next step.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    /// True while the body is part of a world.
    bool IsSimulated() const { return _binding != nullptr; }

    /// A description for dumps: mass, kinematic, gravity, drags, velocities, constraints, detection
    /// mode, sleeping, centre of mass.
    nlohmann::json Dump() const;
    /// --dump shows Dump().
    void DumpState(nlohmann::json& out) const override;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class physics_internal::WorldImpl;

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _isKinematic = false;
    bool _useGravity = true;
    int _constraints = RigidbodyConstraints::None;
    CollisionDetectionMode _detectionMode = CollisionDetectionMode::Discrete;
    /// Velocities kept while the body is not in a world.
    glm::vec3 _velocity{0.0f};
    glm::vec3 _angularVelocity{0.0f};
    physics_internal::BodyBinding* _binding = nullptr;
    bool _waiting = false;
};

} // namespace engine
