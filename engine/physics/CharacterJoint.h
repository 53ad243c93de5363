#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class Rigidbody;
namespace physics_internal {
struct JointBinding;
class WorldImpl;
} // namespace physics_internal

/// A ball-and-socket joint with swing and twist limits (a ragdoll's shoulder, hip, knee or neck)
/// between the Rigidbody on its object and a connected body, or a fixed point of the world.
///
/// Frame: the joint sits at Anchor() (a point in this object's scaled local frame); its twist
/// axis is Axis() and its first swing axis SwingAxis() (directions in this object's local frame,
/// made orthogonal to the twist axis). The body may twist about the twist axis by up to
/// TwistLimit() degrees either way, and swing the twist axis by up to Swing1Limit() degrees about
/// the swing axis and Swing2Limit() about the third axis. The rest pose (no swing, no twist) is
/// the placement of the two objects when SetConnectedBody was last called.
///
/// Lifetime: the joint takes effect from the first physics step at which it is enabled and both
/// bodies are in the world, and it is dropped while either body is out of it (disabled,
/// destroyed); it comes back by itself when they return. The two bodies it links never collide
/// with each other. A joint on an object without a Rigidbody does nothing (logged once).
class CharacterJoint final : public Component {
public:
    ~CharacterJoint() override;

    /// Links this object's body to `body` (nullptr: to the world at the anchor). Their placement
    /// now becomes the rest pose. Linking to the body on its own object is refused and logged.
    void SetConnectedBody(Rigidbody* body);
    /// The connected body; nullptr for a world joint or once the connected body is gone.
    Rigidbody* ConnectedBody() const { return _connected.Get(); }

    const glm::vec3& Anchor() const { return _anchor; }
    /// A finite point; a bad one is refused and logged.
    void SetAnchor(const glm::vec3& anchor);
    const glm::vec3& Axis() const { return _axis; }
    const glm::vec3& SwingAxis() const { return _swingAxis; }
    /// Non-zero finite directions, not parallel to each other; bad ones are refused and logged.
    void SetAxes(const glm::vec3& twistAxis, const glm::vec3& swingAxis);

    float Swing1Limit() const { return _swing1; }
    float Swing2Limit() const { return _swing2; }
    float TwistLimit() const { return _twist; }
    /// Degrees, each from 0 to 180; values outside are refused and logged.
    void SetLimits(float swing1, float swing2, float twist);

    /// True while the joint acts in a world.
    bool IsActive() const;
    /// The anchor in world space, as this object is now placed.
    glm::vec3 WorldAnchor() const;

    nlohmann::json Dump() const;
    void DumpState(nlohmann::json& out) const override;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_internal::WorldImpl;

    /// Tells the world that the settings changed (the constraint is made again).
    void Changed();

    Handle<Rigidbody> _connected;
    /// A connected body was given (so a missing one means it is gone, not a world joint).
    bool _hasConnection = false;
    /// This object's pose in the connected object's frame (or the world's) at connection time.
    glm::vec3 _restPosition{0.0f};
    glm::quat _restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool _restCaptured = false;

    glm::vec3 _anchor{0.0f};
    glm::vec3 _axis{1.0f, 0.0f, 0.0f};
    glm::vec3 _swingAxis{0.0f, 1.0f, 0.0f};
    float _swing1 = 40.0f;
    float _swing2 = 40.0f;
    float _twist = 20.0f;

    physics_internal::JointBinding* _binding = nullptr;
    bool _registered = false;
};

} // namespace engine
