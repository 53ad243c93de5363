#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Collider;
class Rigidbody;
class GameObject;

/// One point where two colliders touch.
struct ContactPoint {
    /// World position, halfway between the two surfaces.
    glm::vec3 point{0.0f};
    /// Unit world normal pointing from the other collider towards this one (the way this side is pushed).
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    /// Distance between the surfaces along the normal; negative while they overlap.
    float separation = 0.0f;
};

/// What OnCollisionEnter receives: the other side of a new contact, seen from the receiving object.
/// The pointers are valid for the duration of the callback (destroys are deferred to the frame's
/// end); keep a Handle to hold on to any of them longer.
struct Collision {
    /// The collider on the far side.
    Collider* collider = nullptr;
    /// The far side's rigid body, or nullptr for a static collider.
    Rigidbody* rigidbody = nullptr;
    /// The far side's object (the collider's object).
    GameObject* gameObject = nullptr;
    /// The collider on this side that was touched (it may sit on a child of the receiving object).
    Collider* thisCollider = nullptr;
    /// The contact points of this pair at the step the contact began.
    std::vector<ContactPoint> contacts;
    /// Velocity of this side minus velocity of the far side at the first contact point, as they were
    /// just before the step that brought them together.
    glm::vec3 relativeVelocity{0.0f};
};

} // namespace engine
