#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class Animator;
class Grounder;
class Rigidbody;

/// A ragdoll that takes over a character: on the root of a set of rigid bodies joined by
/// CharacterJoints, one body (a "muscle") for each bone it drives. Keep its object inactive, and
/// not under the character (a moving parent would drag the bodies); activate it to let the
/// character fall.
///
/// When it becomes enabled and active it takes the character's pose: every muscle body is placed
/// where its bone now is (with the offset the two had when AddMuscle was called) and given the
/// velocity of the source body, if one is set and still there; the animator and the grounder, if
/// set, are switched off. From then on, every frame after the others (OnLateUpdate), the bones
/// follow the bodies: the first muscle's bone takes its body's world position and rotation, the
/// others their rotation (bone lengths stay as authored). Deactivating it stops that and switches
/// the animator and the grounder back on.
class PhysicsPuppet final : public Component {
public:
    struct Muscle {
        Handle<Rigidbody> body;
        Handle<GameObject> bone;
        /// The body's placement in the bone's frame (unscaled).
        glm::vec3 offsetPosition{0.0f};
        glm::quat offsetRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    /// Links a body of the puppet to a bone of the character; their placement now (normally the
    /// authored pose of both) is the offset kept between them. Add parents before children.
    void AddMuscle(Rigidbody& body, GameObject& bone);
    const std::vector<Muscle>& Muscles() const { return _muscles; }

    /// The body whose velocity the puppet starts with (the character's own).
    void SetVelocitySource(Rigidbody* body);
    /// Switched off while the puppet drives the character.
    void SetAnimator(Animator* animator);
    void SetGrounder(Grounder* grounder);

    /// True while the puppet drives the character's bones.
    bool IsDriving() const { return _driving; }

    void OnEnable() override;
    void OnLateUpdate() override;
    void OnDisable() override;
    void DumpState(nlohmann::json& out) const override;

private:
    void TakeOver();

    std::vector<Muscle> _muscles;
    Handle<Rigidbody> _velocitySource;
    Handle<Animator> _animator;
    Handle<Grounder> _grounder;
    bool _driving = false;
};

} // namespace engine
