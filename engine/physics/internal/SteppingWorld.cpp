/*
 * Runs a Bullet dynamics world whose bounding box, kinematic and island passes visit a list of
 * movers instead of every object. Adding and removing objects keeps that list current, and
 * Movers() sorts it back into the world's order when a removal has disturbed it. The island
 * manager reads the same list through its reference to the world, and its two passes rely on
 * meeting the dynamic objects in the same order.
 */
#include "engine/physics/internal/SteppingWorld.h"

#include <algorithm>

#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace engine::physics_internal {

SteppingWorld::SteppingWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                             btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration)
{
    // The base made an island manager of its own kind; it is handed back the way it was made.
    if (m_ownsIslandManager) {
        // The manager was placed in aligned memory, so it needs an explicit destructor call and
        // btAlignedFree; a plain delete would not match.
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
    }
    void* memory = btAlignedAlloc(sizeof(MoverIslandManager), 16);
    m_islandManager = new (memory) MoverIslandManager(*this);
    // Makes the base destructor destroy and free the replacement in the same way.
    m_ownsIslandManager = true;
}

SteppingWorld::~SteppingWorld() = default;

bool SteppingWorld::IsFixed(const btCollisionObject& object)
{
    // A static btRigidBody has a different internal type, so it is still tracked as a mover.
    return object.getInternalType() == btCollisionObject::CO_COLLISION_OBJECT && object.isStaticObject();
}

void SteppingWorld::Track(btCollisionObject* object)
{
    if (IsFixed(*object)) {
        // What each step's island pass gives a static object, given once.
        object->setIslandTag(-1);
        object->setCompanionId(-2);
        object->setHitFraction(btScalar(1));
        return;
    }
    // Bullet's addRigidBody calls the virtual addCollisionObject, so a body can arrive here twice
    // in one add; the search keeps it listed once.
    if (_movers.findLinearSearch(object) == _movers.size()) {
        // Added objects go to the end of the world's list, so the order holds.
        _movers.push_back(object);
    }
}

void SteppingWorld::Untrack(btCollisionObject* object)
{
    _movers.remove(object);
    // Needed even when a fixed object leaves, because Bullet fills its slot with the world's last
    // object. With a fixed object at 0 and movers A at 1 and B at 2, removing the first puts B at
    // 0, ahead of A.
    _moversUnsorted = true;
}

void SteppingWorld::addCollisionObject(btCollisionObject* object, int group, int mask)
{
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    Track(object);
}

void SteppingWorld::addRigidBody(btRigidBody* body)
{
    btDiscreteDynamicsWorld::addRigidBody(body);
    Track(body);
}

void SteppingWorld::addRigidBody(btRigidBody* body, int group, int mask)
{
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    Track(body);
}

void SteppingWorld::removeCollisionObject(btCollisionObject* object)
{
    Untrack(object);
    btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void SteppingWorld::removeRigidBody(btRigidBody* body)
{
    Untrack(body);
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

const btAlignedObjectArray<btCollisionObject*>& SteppingWorld::Movers()
{
    // Sorting waits for the next reader, so a run of removals costs one sort.
    if (_moversUnsorted) {
        _moversUnsorted = false;
        const int count = _movers.size();
        if (count > 1) {
            btCollisionObject** first = &_movers[0];
            std::sort(first, first + count, [](const btCollisionObject* a, const btCollisionObject* b) {
                return a->getWorldArrayIndex() < b->getWorldArrayIndex();
            });
        }
    }
    return _movers;
}

void SteppingWorld::updateAabbs()
{
    // Forced updates cover fixed objects too, which the mover list leaves out.
    if (m_forceUpdateAllAabbs) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    const btAlignedObjectArray<btCollisionObject*>& movers = Movers();
    for (int i = 0; i < movers.size(); ++i) {
        // Sleeping objects keep their last box. A fixed object moved between steps is not
        // refreshed by this loop.
        if (movers[i]->isActive()) {
            updateSingleAabb(movers[i]);
        }
    }
}

void SteppingWorld::saveKinematicState(btScalar timeStep)
{
    const btAlignedObjectArray<btCollisionObject*>& movers = Movers();
    for (int i = 0; i < movers.size(); ++i) {
        btRigidBody* body = btRigidBody::upcast(movers[i]);
        // upcast gives null for movers that are not rigid bodies, such as plain collision objects.
        if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) {
            // For the velocity it pushes others with.
            body->saveKinematicState(timeStep);
        }
    }
}

void MoverIslandManager::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher)
{
    const btAlignedObjectArray<btCollisionObject*>& movers = _world.Movers();
    int index = 0;
    for (int i = 0; i < movers.size(); ++i) {
        btCollisionObject* object = movers[i];
        if (!object->isStaticOrKinematicObject()) {
            // Tags count dynamic objects only, without gaps, because findUnions uses them as
            // element indices. A dynamic, a kinematic and a dynamic mover give tags 0 and 1 and a
            // union-find of size 2.
            object->setIslandTag(index++);
        }
        object->setCompanionId(-1);
        object->setHitFraction(btScalar(1));
    }
    // The elements must be reset to this count before findUnions joins the touching pairs.
    initUnionFind(index);
    findUnions(dispatcher, world);
}

void MoverIslandManager::storeIslandActivationState(btCollisionWorld* /*world*/)
{
    const btAlignedObjectArray<btCollisionObject*>& movers = _world.Movers();
    int index = 0;
    for (int i = 0; i < movers.size(); ++i) {
        btCollisionObject* object = movers[i];
        if (!object->isStaticOrKinematicObject()) {
            // index must advance exactly as it did in updateActivationState, so that each object
            // reads its own element; the tag becomes its island's root.
            object->setIslandTag(getUnionFind().find(index));
            // Islands are built from the element's place in the world's list.
            getUnionFind().getElement(index).m_sz = object->getWorldArrayIndex();
            object->setCompanionId(-1);
            ++index;
        } else {
            object->setIslandTag(-1);
            object->setCompanionId(-2);
        }
    }
}

} // namespace engine::physics_internal
