// Overlap tests of the pairs that involve a trigger.
//
// Bullet runs its full narrowphase on a trigger pair: for every part of a body inside a trigger it
// computes the penetration depth (GJK, then EPA when the solids overlap) and keeps a manifold of
// contact points, every step. A trigger only needs to know whether two solids overlap, so these
// pairs get an algorithm of our own that answers that with the GJK distance of the solids' cores
// and never runs EPA. A stroke lying in the lava (60 parts inside one box) cost some 60 EPA runs a
// step that way, about a third of a whole stage's time.

#include <algorithm>
#include <cassert>
#include <new>

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <LinearMath/btAabbUtil2.h>

#include "engine/physics/LayerCollisionMatrix.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine::physics_internal {
namespace {

/// A solid of one side of a pair, placed in the world.
struct Leaf {
    ColliderBinding* binding;
    const btConvexShape* shape;
    btTransform pose;
    btVector3 aabbMin;
    btVector3 aabbMax;
};

/// The solids of `shape` (placed at `pose`) whose boxes meet [otherMin, otherMax]: compounds are
/// opened (a body's outer and inner compound), every convex solid is one leaf.
void CollectLeaves(const btCollisionShape* shape, const btTransform& pose, const btVector3& otherMin,
                   const btVector3& otherMax, std::vector<Leaf>& out)
{
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            const btTransform childPose = pose * compound->getChildTransform(i);
            const btCollisionShape* child = compound->getChildShape(i);
            btVector3 childMin;
            btVector3 childMax;
            child->getAabb(childPose, childMin, childMax);
            if (TestAabbAgainstAabb2(childMin, childMax, otherMin, otherMax)) {
                CollectLeaves(child, childPose, otherMin, otherMax, out);
            }
        }
        return;
    }
    auto* binding = static_cast<ColliderBinding*>(shape->getUserPointer());
    if (!binding || !shape->isConvex()) {
        return;
    }
    Leaf leaf{binding, static_cast<const btConvexShape*>(shape), pose, {}, {}};
    shape->getAabb(pose, leaf.aabbMin, leaf.aabbMax);
    if (TestAabbAgainstAabb2(leaf.aabbMin, leaf.aabbMax, otherMin, otherMax)) {
        out.push_back(leaf);
    }
}

/// Distance from a sphere's centre (world) to the surface of a box, capsule or sphere, when the
/// answer is direct; false for other solids.
bool PointDistance(const btVector3& point, const Leaf& other, btScalar& distance)
{
    const btVector3 local = other.pose.invXform(point);
    switch (other.shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
        distance = local.length() - static_cast<const btSphereShape*>(other.shape)->getRadius();
        return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto* capsule = static_cast<const btCapsuleShape*>(other.shape);
        const int axis = capsule->getUpAxis();
        btVector3 nearest(0, 0, 0);
        nearest[axis] = btClamped(local[axis], -capsule->getHalfHeight(), capsule->getHalfHeight());
        distance = (local - nearest).length() - capsule->getRadius();
        return true;
    }
    case BOX_SHAPE_PROXYTYPE: {
        // The box is its core (the half extents less the margin) grown by the margin.
        const auto* box = static_cast<const btBoxShape*>(other.shape);
        const btVector3 half = box->getHalfExtentsWithoutMargin();
        const btVector3 clamped(btClamped(local.x(), -half.x(), half.x()), btClamped(local.y(), -half.y(), half.y()),
                                btClamped(local.z(), -half.z(), half.z()));
        const btScalar outside = (local - clamped).length();
        if (outside > 0) {
            distance = outside - box->getMargin();
        } else {
            // Inside the core: less than minus the margin, by the depth to the nearest face.
            const btVector3 depth = half - local.absolute();
            distance = -box->getMargin() - std::min({depth.x(), depth.y(), depth.z()});
        }
        return true;
    }
    default:
        return false;
    }
}

/// Distance between the surfaces of two convex solids, negative when they overlap (then only its
/// sign is meaningful). Bullet's solids are a core grown by the margin, so the GJK distance of the
/// cores less both margins is the distance of the surfaces; cores that meet mean an overlap. A
/// sphere against a box, capsule or sphere is measured directly (the lava against a line's
/// segments, which are spheres).
btScalar SurfaceDistance(const Leaf& a, const Leaf& b)
{
    btScalar direct = 0;
    if (a.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
        PointDistance(a.pose.getOrigin(), b, direct)) {
        return direct - static_cast<const btSphereShape*>(a.shape)->getRadius();
    }
    if (b.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
        PointDistance(b.pose.getOrigin(), a, direct)) {
        return direct - static_cast<const btSphereShape*>(b.shape)->getRadius();
    }
    btGjkEpaSolver2::sResults result;
    const btVector3 guess = b.pose.getOrigin() - a.pose.getOrigin();
    const btVector3 start = guess.fuzzyZero() ? btVector3(1, 0, 0) : guess;
    if (btGjkEpaSolver2::Distance(a.shape, a.pose, b.shape, b.pose, start, result)) {
        return result.distance - a.shape->getMargin() - b.shape->getMargin();
    }
    if (result.status == btGjkEpaSolver2::sResults::Penetrating) {
        return -1;
    }
    // GJK gave up (touching cores, degenerate solids): the full test decides.
    if (btGjkEpaSolver2::Penetration(a.shape, a.pose, b.shape, b.pose, start, result)) {
        return std::min<btScalar>(result.distance, 0);
    }
    return 0;
}

} // namespace

/// The algorithm Bullet keeps for a pair with a trigger on either side, for as long as their
/// broadphase boxes meet. Like a manifold it keeps its last answer while the pair is not tested
/// (both objects asleep), and Bullet destroys it with the pair.
class TriggerPairAlgorithm final : public btCollisionAlgorithm {
public:
    TriggerPairAlgorithm(const btCollisionAlgorithmConstructionInfo& info, WorldImpl& world)
        : btCollisionAlgorithm(info), _world(world)
    {
        _index = static_cast<int>(world._triggerPairs.size());
        world._triggerPairs.push_back(this);
    }

    ~TriggerPairAlgorithm() override
    {
        std::vector<TriggerPairAlgorithm*>& pairs = _world._triggerPairs;
        const auto index = static_cast<std::size_t>(_index);
        assert(index < pairs.size() && pairs[index] == this);
        pairs[index] = pairs.back();
        pairs[index]->_index = _index;
        pairs.pop_back();
    }

    // Bullet's own entry points: not used for these pairs (the near callback tests them).
    void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*, const btDispatcherInfo&,
                          btManifoldResult*) override
    {
    }
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override
    {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray&) override {}

    /// Tests every pair of solids of the two objects whose boxes meet; keeps those nearer than the
    /// distance at which Bullet drops a contact point.
    void Update(const btCollisionObject& a, const btCollisionObject& b, const LayerCollisionMatrix& layers)
    {
        _overlaps.clear();
        btVector3 minA;
        btVector3 maxA;
        btVector3 minB;
        btVector3 maxB;
        a.getCollisionShape()->getAabb(a.getWorldTransform(), minA, maxA);
        b.getCollisionShape()->getAabb(b.getWorldTransform(), minB, maxB);
        _leavesA.clear();
        _leavesB.clear();
        CollectLeaves(a.getCollisionShape(), a.getWorldTransform(), minB, maxB, _leavesA);
        if (_leavesA.empty()) {
            return;
        }
        CollectLeaves(b.getCollisionShape(), b.getWorldTransform(), minA, maxA, _leavesB);
        // As the dispatcher sizes a new manifold's breaking threshold.
        const btScalar keep = std::min(a.getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                                       b.getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold));
        for (const Leaf& leafA : _leavesA) {
            for (const Leaf& leafB : _leavesB) {
                if (leafA.binding == leafB.binding || !layers.Collides(leafA.binding->layer, leafB.binding->layer) ||
                    !TestAabbAgainstAabb2(leafA.aabbMin, leafA.aabbMax, leafB.aabbMin, leafB.aabbMax)) {
                    continue;
                }
                const btScalar distance = SurfaceDistance(leafA, leafB);
                if (distance < keep) {
                    _overlaps.push_back({leafA.binding, leafB.binding, static_cast<float>(distance)});
                }
            }
        }
    }

    /// A collider left its place: answers that name it go.
    void Forget(const ColliderBinding& binding)
    {
        std::erase_if(_overlaps, [&](const WorldImpl::TriggerOverlap& o) { return o.a == &binding || o.b == &binding; });
    }

    const std::vector<WorldImpl::TriggerOverlap>& Overlaps() const { return _overlaps; }

private:
    WorldImpl& _world;
    int _index = -1;
    std::vector<WorldImpl::TriggerOverlap> _overlaps;
    // Scratch, kept for its capacity.
    std::vector<Leaf> _leavesA;
    std::vector<Leaf> _leavesB;
};

void WorldImpl::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->hasContactResponse() && b->hasContactResponse()) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    // As Bullet: a pair of sleeping objects keeps its last answer.
    if (!dispatcher.needsCollision(a, b)) {
        return;
    }
    const BodyBinding* body = BodyOf(a);
    const ColliderBinding* collider = ColliderOf(a);
    WorldImpl* world = body ? body->world : collider ? collider->world : nullptr;
    if (!world) {
        return;
    }
    if (!pair.m_algorithm) {
        // Off Bullet's pool (its slots may be smaller); Bullet frees what is not from its pool.
        void* memory = btAlignedAlloc(sizeof(TriggerPairAlgorithm), 16);
        btCollisionAlgorithmConstructionInfo construction(&dispatcher, 0);
        pair.m_algorithm = new (memory) TriggerPairAlgorithm(construction, *world);
    }
    // A pair's trigger flag is fixed for its life (a collider that changes it is placed anew), so an
    // algorithm here is always ours.
    static_cast<TriggerPairAlgorithm*>(pair.m_algorithm)->Update(*a, *b, world->_layers);
}

void WorldImpl::ForgetTriggerOverlaps(const ColliderBinding& binding)
{
    for (TriggerPairAlgorithm* pair : _triggerPairs) {
        pair->Forget(binding);
    }
}

void WorldImpl::CollectTriggerOverlaps(std::vector<TriggerOverlap>& out) const
{
    for (const TriggerPairAlgorithm* pair : _triggerPairs) {
        out.insert(out.end(), pair->Overlaps().begin(), pair->Overlaps().end());
    }
}

} // namespace engine::physics_internal
