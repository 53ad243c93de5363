#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/loop/EngineSystems.h"
#include "engine/physics/LayerCollisionMatrix.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
namespace physics_internal {
class WorldImpl;
}

/// The physics world on Bullet: rigid bodies, colliders, triggers, contacts and ray casts.
///
/// One world is current at a time (the most recently constructed live one); colliders and bodies
/// join it when they are enabled. Hand it to the frame loop with Engine::SetPhysics(&world): per
/// fixed step the loop calls Step (sync of moved transforms, the Bullet step, write-back of dynamic
/// poses, detection of new contacts) and then DispatchContacts (OnCollisionEnter and OnTriggerEnter
/// on the components of the touched collider's object and of its body's object, once per object).
///
/// Queries (Raycast) see the world as of the last step plus every collider added since; call
/// SyncTransforms first to make them see transforms moved by code since the last step.
class PhysicsWorld final : public IPhysicsSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The current world, or nullptr.
    static PhysicsWorld* Current();

    /// One fixed step. Non-finite or non-positive durations are ignored.
    void Step(double seconds) override;
    /// Calls the enter callbacks found by the last Step, then forgets them. A callback may create,
    /// enable, disable and destroy objects and colliders.
    void DispatchContacts() override;

    /// Global gravity (default (0, -9.81, 0)); a non-finite value is refused and logged.
    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& gravity);

    /// Which layers collide. Changing it re-pairs every collider at once.
    const LayerCollisionMatrix& Layers() const;
    void SetLayers(const LayerCollisionMatrix& layers);
    void SetLayersCollide(int a, int b, bool collide);

    /// The nearest collider along the ray within `maxDistance` on a layer in `layerMask`; triggers
    /// count unless `hitTriggers` is false. A zero or non-finite direction finds nothing.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      std::uint32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = true) const;
    /// The nearest collider along the ray as Raycast finds it, leaving out `ignored` and every
    /// object under it (a ray that starts inside a character's own colliders: foot placement).
    std::optional<RaycastHit> RaycastIgnoring(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                              std::uint32_t layerMask, bool hitTriggers, const GameObject* ignored) const;
    /// Every collider along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                       float maxDistance = std::numeric_limits<float>::infinity(),
                                       std::uint32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = true) const;

    /// Reads every transform moved by code since the last step into the world now (Step does this
    /// itself).
    void SyncTransforms();

    /// Number of bodies and colliders in the world.
    std::size_t BodyCount() const;
    std::size_t ColliderCount() const;
    /// Number of enabled joints known to the world (acting or waiting for their bodies).
    std::size_t JointCount() const;

private:
    friend class Collider;
    friend class Rigidbody;

    std::unique_ptr<physics_internal::WorldImpl> _impl;
};

} // namespace engine
