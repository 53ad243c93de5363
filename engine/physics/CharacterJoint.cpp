/*
 * Holds the settings of a swing and twist joint and registers it with the physics world, which
 * owns the work of constraining the bodies. OnEnable joins the world, and OnDisable or the
 * destructor leaves it, with _registered telling whether there is anything to leave. The setters
 * check their input, store it and call Changed, which passes the news on only while registered, so
 * a joint can be set up before it is enabled.
 */
#include "engine/physics/CharacterJoint.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/WorldImpl.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void Refuse(const CharacterJoint& joint, const std::string& what)
{
    Log::Error("CharacterJoint on \"" + joint.gameObject().Path() + "\": " + what + "; refused");
}

} // namespace

CharacterJoint::~CharacterJoint()
{
    // OnDisable clears the flag, so a joint that was disabled first is not forgotten twice.
    if (_registered) {
        physics_internal::WorldImpl::Forget(*this);
    }
}

void CharacterJoint::SetConnectedBody(Rigidbody* body)
{
    if (body && &body->gameObject() == &gameObject()) {
        Refuse(*this, "it cannot link its own object's body");
        return;
    }
    _connected = Handle<Rigidbody>(body);
    _hasConnection = body != nullptr;
    const Transform& self = transform();
    if (body) {
        const Transform& other = body->transform();
        const glm::quat inverse = glm::inverse(other.Rotation());
        // The offset is turned into the connected object's frame but not divided by its scale.
        // With that object at (1, 0, 0) turned 90 degrees about z and this one at (1, 2, 0), the
        // offset (0, 2, 0) is stored as (2, 0, 0).
        _restPosition = inverse * (self.Position() - other.Position());
        _restRotation = glm::normalize(inverse * self.Rotation());
    } else {
        _restPosition = self.Position();
        _restRotation = self.Rotation();
    }
    _restCaptured = true;
    Changed();
}

void CharacterJoint::SetAnchor(const glm::vec3& anchor)
{
    if (!Finite(anchor)) {
        Refuse(*this, "the anchor must be finite");
        return;
    }
    _anchor = anchor;
    Changed();
}

void CharacterJoint::SetAxes(const glm::vec3& twistAxis, const glm::vec3& swingAxis)
{
    // The length tests come first because normalizing a zero vector gives no usable direction. The
    // cross product of two unit vectors has the sine of their angle as its length, so opposite
    // directions are refused as well as equal ones.
    if (!Finite(twistAxis) || !Finite(swingAxis) || glm::length(twistAxis) < 1e-6f || glm::length(swingAxis) < 1e-6f ||
        glm::length(glm::cross(glm::normalize(twistAxis), glm::normalize(swingAxis))) < 1e-4f) {
        Refuse(*this, "the axes must be finite, non-zero and not parallel");
        return;
    }
    _axis = glm::normalize(twistAxis);
    _swingAxis = glm::normalize(swingAxis);
    Changed();
}

void CharacterJoint::SetLimits(float swing1, float swing2, float twist)
{
    const auto fits = [](float degrees) { return std::isfinite(degrees) && degrees >= 0.0f && degrees <= 180.0f; };
    // One bad limit refuses all three, so the stored set is never half updated.
    if (!fits(swing1) || !fits(swing2) || !fits(twist)) {
        Refuse(*this, "limits must be degrees from 0 to 180");
        return;
    }
    _swing1 = swing1;
    _swing2 = swing2;
    _twist = twist;
    Changed();
}

// A binding alone is not enough: the joint counts as active only once the binding holds a
// constraint.
bool CharacterJoint::IsActive() const { return _binding && _binding->constraint; }

glm::vec3 CharacterJoint::WorldAnchor() const { return transform().TransformPoint(_anchor); }

void CharacterJoint::Changed()
{
    if (_registered) {
        physics_internal::WorldImpl::JointChanged(*this);
    }
}

void CharacterJoint::OnEnable()
{
    _registered = true;
    physics_internal::WorldImpl::Join(*this);
}

void CharacterJoint::OnDisable()
{
    if (_registered) {
        physics_internal::WorldImpl::Forget(*this);
        _registered = false;
    }
}

nlohmann::json CharacterJoint::Dump() const
{
    nlohmann::json out = nlohmann::json::object();
    out["active"] = IsActive();
    const Rigidbody* connected = ConnectedBody();
    out["connected"] = connected ? connected->gameObject().Path() : std::string();
    out["anchor"] = {_anchor.x, _anchor.y, _anchor.z};
    out["limits"] = {_swing1, _swing2, _twist};
    return out;
}

void CharacterJoint::DumpState(nlohmann::json& out) const { out = Dump(); }

} // namespace engine
