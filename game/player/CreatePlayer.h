#pragma once

#include <glm/vec3.hpp>

namespace engine {
class Animator;
class BoxCollider;
class GameObject;
class Grounder;
class PhysicsPuppet;
class Rigidbody;
class Scene;
class SphereCollider;
} // namespace engine

namespace PEL::Presenter {

class HeadColliderPresenter;
class PlayerJumpEvent;
class PlayerPresenter;

/// What CreatePlayer made, for the scene that placed it (all owned by the scene).
struct PlayerParts {
    /// "Player": PlayerPresenter, Rigidbody, CapsuleCollider; tagged "Player".
    engine::GameObject* root = nullptr;
    PlayerPresenter* presenter = nullptr;
    engine::Rigidbody* body = nullptr;
    /// "Player/Model": Animator, PlayerJumpEvent, Grounder; the bones below it.
    engine::GameObject* model = nullptr;
    engine::Animator* animator = nullptr;
    PlayerJumpEvent* jumpEvent = nullptr;
    engine::Grounder* grounder = nullptr;
    /// "Player/Model/Hips/Spine/Head/HeadCollider": the head's sphere, tagged "Player".
    engine::SphereCollider* head = nullptr;
    HeadColliderPresenter* headPresenter = nullptr;
    /// "Player/leg": the box round the feet, tagged "Player".
    engine::BoxCollider* leg = nullptr;
    /// "Player/Target": the origin of the ground ray, 0.3 above the soles.
    engine::GameObject* target = nullptr;
    /// "PlayerPuppet" (a root object, inactive): the ragdoll.
    engine::GameObject* puppet = nullptr;
    engine::PhysicsPuppet* physicsPuppet = nullptr;
};

/// Builds the character from primitives at `position` (its soles; world), facing the camera
/// (-z): a figure about 2.1 tall on a capsule of radius 0.3 and height 1.6 (mass 1, continuous
/// detection, rotation and z frozen), with its head's sphere above the capsule, a "leg" box at
/// the feet, the animator with PlayerAnimations' state machine, a grounder for both legs and an
/// inactive puppet of 13 bodies joined by CharacterJoints. Every PlayerPresenter field the scene
/// sets is filled. Call it in a scene builder: the scene container then injects the presenter
/// before its creation hook.
PlayerParts CreatePlayer(engine::Scene& scene, const glm::vec3& position);

} // namespace PEL::Presenter
