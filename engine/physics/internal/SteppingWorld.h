#pragma once

#include <vector>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

namespace engine::physics_internal {

/// Bullet's world with its every-step passes over all collision objects narrowed to the objects
/// that can move.
///
/// A fixed object (a plain collision object flagged static: our static colliders, a finished
/// stroke's thousands of segments among them) never moves by itself: a move by code is handed to
/// Bullet as it happens (updateSingleAabb). Yet four passes of each step read or wrote every one
/// of them: the box refresh, the kinematic save and the island pass's two walks, which give a
/// fixed object the same island tag, companion and hit fraction every time. With a long stroke
/// those walks pushed everything else out of the cache between two points of the stroke. Here a
/// fixed object gets those values once, when it is added, and the passes walk the others, in
/// the world's order, so that bodies, islands and contacts come out as before.
class SteppingWorld final : public btDiscreteDynamicsWorld {
public:
    SteppingWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* configuration);
    ~SteppingWorld() override;
    SteppingWorld(const SteppingWorld&) = delete;
    SteppingWorld& operator=(const SteppingWorld&) = delete;

    void addCollisionObject(btCollisionObject* object, int group, int mask) override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* object) override;
    void removeRigidBody(btRigidBody* body) override;

    void updateAabbs() override;

    /// The objects that are not fixed, in the order of the world's object list.
    const btAlignedObjectArray<btCollisionObject*>& Movers();

    /// Never moves by itself: a plain collision object flagged static.
    static bool IsFixed(const btCollisionObject& object);

protected:
    void saveKinematicState(btScalar timeStep) override;

private:
    void Track(btCollisionObject* object);
    void Untrack(btCollisionObject* object);

    btAlignedObjectArray<btCollisionObject*> _movers;
    /// A removal moves the world's last object into the freed slot, which can change the order.
    bool _moversUnsorted = false;
};

/// The island pass over the movers only (fixed objects keep the tags they were given when added).
class MoverIslandManager final : public btSimulationIslandManager {
public:
    explicit MoverIslandManager(SteppingWorld& world) : _world(world) {}
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
    void storeIslandActivationState(btCollisionWorld* world) override;

private:
    SteppingWorld& _world;
};

} // namespace engine::physics_internal
