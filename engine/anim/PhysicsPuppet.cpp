/*
 * Hands a character's pose to physics bodies once, then copies the bodies' motion back to the
 * bones every frame. AddMuscle stores how each body sits relative to its bone; TakeOver applies
 * that offset to place the bodies, and OnLateUpdate applies its inverse to pose the bones. A
 * muscle whose body or bone is gone is skipped in both directions.
 */
#include "engine/anim/PhysicsPuppet.h"

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/Grounder.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace engine {

void PhysicsPuppet::AddMuscle(Rigidbody& body, GameObject& bone)
{
    const Transform& b = bone.transform();
    const Transform& m = body.transform();
    // Taking out the bone's rotation makes the offset turn with the bone: a body 0.2 above an
    // unrotated bone sits 0.2 to its side once the bone has made a quarter turn about z.
    const glm::quat inverse = glm::inverse(b.Rotation());
    _muscles.push_back({Handle<Rigidbody>(body), Handle<GameObject>(bone), inverse * (m.Position() - b.Position()),
                        glm::normalize(inverse * m.Rotation())});
}

void PhysicsPuppet::SetVelocitySource(Rigidbody* body) { _velocitySource = Handle<Rigidbody>(body); }
void PhysicsPuppet::SetAnimator(Animator* animator) { _animator = Handle<Animator>(animator); }
void PhysicsPuppet::SetGrounder(Grounder* grounder) { _grounder = Handle<Grounder>(grounder); }

void PhysicsPuppet::OnEnable() { TakeOver(); }

void PhysicsPuppet::TakeOver()
{
    // The grounder first: switching it off gives back the animated pose, which is the one taken.
    if (Grounder* grounder = _grounder.Get()) {
        grounder->SetEnabled(false);
    }
    if (Animator* animator = _animator.Get()) {
        animator->SetEnabled(false);
    }
    const Rigidbody* source = _velocitySource.Get();
    const glm::vec3 velocity = source ? source->Velocity() : glm::vec3(0.0f);
    for (const Muscle& muscle : _muscles) {
        Rigidbody* body = muscle.body.Get();
        GameObject* bone = muscle.bone.Get();
        if (!body || !bone) {
            continue;
        }
        const Transform& b = bone->transform();
        const glm::quat rotation = b.Rotation();
        body->transform().SetPositionAndRotation(b.Position() + rotation * muscle.offsetPosition,
                                                 glm::normalize(rotation * muscle.offsetRotation));
        // All bodies start with one shared velocity and no spin, which also replaces any motion
        // left from an earlier activation.
        body->SetVelocity(velocity);
        body->SetAngularVelocity(glm::vec3(0.0f));
    }
    _driving = true;
}

void PhysicsPuppet::OnLateUpdate()
{
    if (!_driving) {
        return;
    }
    bool first = true;
    for (const Muscle& muscle : _muscles) {
        Rigidbody* body = muscle.body.Get();
        GameObject* bone = muscle.bone.Get();
        if (!body || !bone) {
            // The flag stands for the head of the list, not for the first muscle still there: if
            // that one is gone, bones are only rotated and none is positioned.
            first = false;
            continue;
        }
        const Transform& m = body->transform();
        const glm::quat rotation = glm::normalize(m.Rotation() * glm::inverse(muscle.offsetRotation));
        if (first) {
            bone->transform().SetPositionAndRotation(m.Position() - rotation * muscle.offsetPosition, rotation);
        } else {
            // Turning a parent bone swings its children, so a child must come later in the list to
            // end up with its own body's rotation.
            bone->transform().SetRotation(rotation);
        }
        first = false;
    }
}

void PhysicsPuppet::OnDisable()
{
    _driving = false;
    if (Animator* animator = _animator.Get()) {
        animator->SetEnabled(true);
    }
    if (Grounder* grounder = _grounder.Get()) {
        grounder->SetEnabled(true);
    }
}

void PhysicsPuppet::DumpState(nlohmann::json& out) const
{
    out["driving"] = _driving;
    out["muscles"] = _muscles.size();
}

} // namespace engine
