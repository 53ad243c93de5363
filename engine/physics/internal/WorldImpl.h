#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <glm/glm.hpp>

#include "engine/physics/Collision.h"
#include "engine/physics/LayerCollisionMatrix.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/internal/Bindings.h"
#include "engine/physics/internal/SteppingWorld.h"
#include "engine/scene/Object.h"

namespace engine {
class GameObject;
class PhysicsWorld;
class CharacterJoint;
} // namespace engine

namespace engine::physics_internal {

class TriggerPairAlgorithm;

/// Gives the sphere-box and capsule-box pairs of `dispatcher` an algorithm of their own (RoundBoxPairs.cpp).
void RegisterRoundBoxPairs(btCollisionDispatcher& dispatcher);

/// Broadphase filter: statics never pair with statics, parts of one body never pair, and the layer
/// table decides the rest.
class LayerPairFilter final : public btOverlapFilterCallback {
public:
    explicit LayerPairFilter(const LayerCollisionMatrix& layers) : _layers(layers) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

private:
    const LayerCollisionMatrix& _layers;
};

/// Everything behind PhysicsWorld: the Bullet world, the bindings of bodies and colliders, the
/// per-step sync with transforms, contact tracking and queries.
class WorldImpl {
public:
    explicit WorldImpl(PhysicsWorld& owner);
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    /// The current world's implementation, or nullptr.
    static WorldImpl* Current();
    PhysicsWorld& Owner() { return _owner; }

    // --- components joining and leaving ------------------------------------------------------
    /// A component enabled with no world waits here until one is made (logged once per run unless
    /// `quiet`).
    static void Wait(Collider& collider, bool quiet = false);
    static void Wait(Rigidbody& body, bool quiet = false);
    static void StopWaiting(Collider& collider);
    static void StopWaiting(Rigidbody& body);

    /// Joints: a joint enabled with no world waits for one; its constraint is made at the first
    /// step at which both bodies are simulated and dropped while either is not.
    static void Join(CharacterJoint& joint);
    static void Forget(CharacterJoint& joint);
    static void JointChanged(CharacterJoint& joint);

    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    /// The collider's shape, centre or trigger flag changed.
    void RefreshCollider(ColliderBinding& binding);
    void MaterialChanged(ColliderBinding& binding);
    /// Mass, kinematic flag, gravity, drags, constraints or detection mode changed.
    void ApplyBodySettings(BodyBinding& body);

    // --- the step ----------------------------------------------------------------------------
    void SyncTransforms();
    void Step(double seconds);
    void DispatchContacts();

    // --- settings and queries ----------------------------------------------------------------
    const glm::vec3& Gravity() const { return _gravity; }
    void SetGravity(const glm::vec3& gravity);
    const LayerCollisionMatrix& Layers() const { return _layers; }
    void SetLayers(const LayerCollisionMatrix& layers);
    /// Ray cast; with `all` every hit is appended (sorted), otherwise only the nearest is returned.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                      std::uint32_t layerMask, bool hitTriggers, std::vector<RaycastHit>* all,
                                      const GameObject* ignored = nullptr) const;

    /// Two solids of a trigger pair nearer than Bullet's contact-breaking distance (TriggerPairs.cpp).
    struct TriggerOverlap {
        ColliderBinding* a;
        ColliderBinding* b;
        float distance; ///< between the surfaces; negative: they overlap
    };

    std::size_t BodyCount() const { return _bodies.size(); }
    std::size_t JointCount() const { return _joints.size(); }
    std::size_t ColliderCount() const { return _colliders.size(); }

private:
    // Placement of colliders (WorldImpl.cpp).
    ColliderBinding& NewBinding(Collider& collider);
    void FreeBinding(ColliderBinding& binding);
    BodyBinding* ResolveOwner(const GameObject& object) const;
    void Place(ColliderBinding& binding);
    void Unplace(ColliderBinding& binding);
    void AddStatic(ColliderBinding& binding);
    void RemoveStatic(ColliderBinding& binding);
    void JoinStaticGroup(ColliderBinding& binding);
    void LeaveStaticGroup(ColliderBinding& binding);
    void AddPart(BodyBinding& body, ColliderBinding& binding);
    void RemovePart(BodyBinding& body, ColliderBinding& binding);
    void AddBodyTrigger(BodyBinding& body, ColliderBinding& binding);
    void RemoveBodyTrigger(BodyBinding& body, ColliderBinding& binding);
    btTransform RelativePose(const BodyBinding& body, const Collider& collider) const;
    btTransform WorldPose(const Collider& collider) const;
    void CountLayer(BodyBinding& body, int layer, int delta);
    /// Recomputes the centre of mass and inertia after a part came or went; the object stays put.
    void UpdateBodyMass(BodyBinding& body);
    void UpdateContinuousDetection(BodyBinding& body);
    void PlaceBodyTriggers(BodyBinding& body);
    /// Re-reads one collider's placement after its transform changed.
    void RefreshPlacement(ColliderBinding& binding);
    void BodyMovedByCode(BodyBinding& body);
    void ApplyGravity(BodyBinding& body);
    void WriteBack();
    /// Rebuilds the broadphase tree of resting objects (statics, sleeping bodies) once it has
    /// grown by an eighth since the last rebuild. Bullet inserts each new leaf next to its nearest
    /// neighbour, so the segments of a stroke, added in drawing order, hang off one another in a
    /// chain some 150-200 nodes deep that every later insert and overlap query walks; rebuilt top
    /// down the tree is log2(n) deep. Amortised over the leaves added, a rebuild costs a few
    /// hundred instructions a leaf.
    void RebalanceResting();
    /// Continuous detection of a compound body (Bullet sweeps only convex bodies): a sphere inside
    /// its thinnest part is swept along the step's motion, and the body stops where it first hits.
    void SweepCompound(BodyBinding& body);

    // Joints (WorldJoints.cpp).
    void AddJoint(CharacterJoint& joint);
    void RemoveJoint(JointBinding& binding);
    /// Makes the constraints of joints whose bodies are both simulated.
    void BuildJoints();
    void DropConstraint(JointBinding& binding);
    /// Drops the constraints linking a body that is leaving the world.
    void DropJointsOf(BodyBinding& body);
    /// Moves the constraint frames of a body's joints after its centre of mass moved.
    void UpdateJointFrames(BodyBinding& body);
    /// Takes every joint out (they wait for the next world).
    void RemoveAllJoints();
    static void AdoptWaitingJoints(WorldImpl& world);

    // Contacts (WorldContacts.cpp).
    void FindContacts();
    // Trigger pairs (TriggerPairs.cpp): Bullet's near callback hands them to TriggerPairAlgorithm.
    friend class TriggerPairAlgorithm;
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    /// A collider leaves its place: the trigger pairs' answers drop it.
    void ForgetTriggerOverlaps(const ColliderBinding& binding);
    void CollectTriggerOverlaps(std::vector<TriggerOverlap>& out) const;
    void Deliver(GameObject& target, const Collision* collision, Collider* triggerOther);

    /// Live trigger pairs (each removes itself when Bullet drops its pair). First, so that it
    /// outlives the Bullet objects below.
    std::vector<TriggerPairAlgorithm*> _triggerPairs;
    std::vector<TriggerOverlap> _triggerOverlaps; ///< scratch of FindContacts

    PhysicsWorld& _owner;
    LayerCollisionMatrix _layers;
    glm::vec3 _gravity{0.0f, -9.81f, 0.0f};

    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    LayerPairFilter _filter;
    std::unique_ptr<SteppingWorld> _bullet;

    std::vector<std::unique_ptr<ColliderBinding>> _colliders; ///< every binding, at its storeIndex
    std::vector<std::unique_ptr<BodyBinding>> _bodies;
    std::unordered_map<const GameObject*, BodyBinding*> _bodyByObject;
    std::vector<std::unique_ptr<JointBinding>> _joints;
    /// Every static collider, in groups of siblings.
    std::vector<std::unique_ptr<StaticGroup>> _staticGroups;
    std::unordered_map<const Transform*, StaticGroup*> _staticGroupByParent;
    /// Statics whose object has a new parent, moved to its group after the sync walk.
    std::vector<ColliderBinding*> _regroupQueue;
    std::uint32_t _nextColliderId = 0;
    /// Colliders whose transform changed, refreshed after the sync walk.
    std::vector<ColliderBinding*> _refreshQueue;
    /// Leaves of the broadphase's set of resting objects when it was last rebuilt (see
    /// RebalanceResting).
    int _restingLeavesAtRebuild = 0;

    // Contact tracking.
    struct Candidate {
        std::uint64_t key;
        ColliderBinding* a; ///< lower id
        ColliderBinding* b;
        ContactPoint point; ///< seen from a: normal points from b to a
        float distance;
    };
    struct Event {
        Handle<Collider> a;
        Handle<Collider> b;
        Handle<Rigidbody> bodyA;
        Handle<Rigidbody> bodyB;
        std::uint32_t firstPoint;
        std::uint32_t pointCount;
        glm::vec3 velocityA;
        glm::vec3 velocityB;
        bool trigger;
    };
    std::vector<Candidate> _candidates;
    std::vector<std::uint64_t> _touching;     ///< sorted keys of pairs in contact after the last step
    std::vector<std::uint64_t> _touchingNext; ///< scratch for the next list
    std::vector<Event> _events;
    std::vector<ContactPoint> _eventPoints;
    Collision _collision;                     ///< reused for each delivery
    bool _dispatching = false;
};

} // namespace engine::physics_internal
