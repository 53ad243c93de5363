// Contacts of a sphere or a capsule against a box.
//
// Bullet meets a sphere and a box (its own sphere-box algorithm is left out of its default set)
// and a capsule and a box with its general convex algorithm: a GJK run, some 4000 instructions, a
// pair a step. A drawn line is a chain of spheres (capsules where its points are far apart), and
// where it rests on the ground every one touching a box paid that each step, about a fifth of a
// stage. Each solid is a core grown by a margin (a point or a segment by the radius, the box less
// its margin by the margin), so the nearest points of two are those of their cores, which GJK
// converges to: for a point they are found directly, for a segment by minimising the (convex)
// distance to the box along it. As with GJK, one contact a step; the manifold keeps the last few.
// Cores that meet (a deep overlap) still go to Bullet's algorithm, with its penetration solver.

#include <algorithm>
#include <cmath>
#include <new>

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include "engine/physics/internal/WorldImpl.h"

namespace engine::physics_internal {
namespace {

/// Squared distance from `point` (box space) to the box [-half, half], and the nearest point.
btScalar BoxDistance2(const btVector3& point, const btVector3& half, btVector3& nearest)
{
    nearest.setValue(btClamped(point.x(), -half.x(), half.x()), btClamped(point.y(), -half.y(), half.y()),
                     btClamped(point.z(), -half.z(), half.z()));
    return (point - nearest).length2();
}

class RoundBoxAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    RoundBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1)
        : btActivatingCollisionAlgorithm(ci, body0, body1), _manifold(ci.m_manifold)
    {
    }

    ~RoundBoxAlgorithm() override
    {
        if (_deep) {
            _deep->~btCollisionAlgorithm();
            btAlignedFree(_deep);
        }
        if (_ownManifold && _manifold) {
            m_dispatcher->releaseManifold(_manifold);
        }
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override
    {
        if (!_manifold) {
            _manifold = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
            _ownManifold = true;
        }
        result->setPersistentManifold(_manifold);
        const bool roundFirst = body0->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE;
        const btCollisionObjectWrapper* roundWrap = roundFirst ? body0 : body1;
        const btCollisionObjectWrapper* boxWrap = roundFirst ? body1 : body0;
        const btCollisionShape& round = *roundWrap->getCollisionShape();
        const auto& box = *static_cast<const btBoxShape*>(boxWrap->getCollisionShape());

        // The round solid's core (a point, or a segment from a to b) in the box's space.
        const btTransform& boxPose = boxWrap->getWorldTransform();
        const btTransform toBox = boxPose.inverseTimes(roundWrap->getWorldTransform());
        btVector3 a = toBox.getOrigin();
        btVector3 b = a;
        btScalar radius = 0;
        if (round.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
            const auto& capsule = static_cast<const btCapsuleShape&>(round);
            btVector3 end(0, 0, 0);
            end[capsule.getUpAxis()] = capsule.getHalfHeight();
            a = toBox(-end);
            b = toBox(end);
            radius = capsule.getRadius();
        } else {
            radius = static_cast<const btSphereShape&>(round).getRadius();
        }
        const btVector3 half = box.getHalfExtentsWithoutMargin();
        const btScalar margin = box.getMargin();

        btVector3 nearest;
        const auto f = [&](btScalar t) { return BoxDistance2(a.lerp(b, t), half, nearest); };
        btScalar best = 0;
        btScalar bestValue = f(0);
        if (a != b) {
            // Golden-section search of the convex distance along the segment, then its ends.
            constexpr btScalar kGolden = btScalar(0.6180339887);
            btScalar lo = 0;
            btScalar hi = 1;
            btScalar x1 = hi - kGolden * (hi - lo);
            btScalar x2 = lo + kGolden * (hi - lo);
            btScalar f1 = f(x1);
            btScalar f2 = f(x2);
            for (int i = 0; i < 40; ++i) {
                if (f1 <= f2) {
                    hi = x2;
                    x2 = x1;
                    f2 = f1;
                    x1 = hi - kGolden * (hi - lo);
                    f1 = f(x1);
                } else {
                    lo = x1;
                    x1 = x2;
                    f1 = f2;
                    x2 = lo + kGolden * (hi - lo);
                    f2 = f(x2);
                }
            }
            for (const btScalar t : {btScalar(0.5) * (lo + hi), btScalar(1)}) {
                if (const btScalar value = f(t); value < bestValue) {
                    best = t;
                    bestValue = value;
                }
            }
        }
        if (bestValue <= btScalar(1e-10)) {
            // The cores meet: Bullet's algorithm, with its penetration solver, on the same manifold.
            Deep(body0, body1).processCollision(body0, body1, info, result);
            return;
        }
        const btScalar distance = std::sqrt(bestValue);
        if (distance - radius - margin <= _manifold->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold) {
            const btVector3 onCore = a.lerp(b, best);
            BoxDistance2(onCore, half, nearest);
            // Bullet's convention: the normal points from the second solid to the first, the point
            // is on the second's surface, the depth is the distance (negative in an overlap).
            const btVector3 outward = boxPose.getBasis() * ((onCore - nearest) / distance); // box -> round
            const btScalar depth = distance - radius - margin;
            if (roundFirst) {
                result->addContactPoint(outward, boxPose(nearest) + outward * margin, depth);
            } else {
                result->addContactPoint(-outward, boxPose(onCore) - outward * radius, depth);
            }
        }
        if (_ownManifold) {
            result->refreshContactPoints();
        }
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override
    {
        return btScalar(1);
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override
    {
        if (_manifold && _ownManifold) {
            manifolds.push_back(_manifold);
        }
    }

private:
    btCollisionAlgorithm& Deep(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1)
    {
        if (!_deep) {
            static btGjkEpaPenetrationDepthSolver solver;
            btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
            ci.m_manifold = _manifold;
            void* memory = btAlignedAlloc(sizeof(btConvexConvexAlgorithm), 16);
            _deep = new (memory) btConvexConvexAlgorithm(_manifold, ci, body0, body1, &solver, 0, 3);
        }
        return *_deep;
    }

    btPersistentManifold* _manifold;
    bool _ownManifold = false;
    btCollisionAlgorithm* _deep = nullptr;
};

struct RoundBoxCreate final : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override
    {
        // Off Bullet's pool (its slots may be smaller); Bullet frees what is not from its pool.
        void* memory = btAlignedAlloc(sizeof(RoundBoxAlgorithm), 16);
        return new (memory) RoundBoxAlgorithm(ci, body0, body1);
    }
};

} // namespace

void RegisterRoundBoxPairs(btCollisionDispatcher& dispatcher)
{
    static RoundBoxCreate create;
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &create);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &create);
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &create);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &create);
}

} // namespace engine::physics_internal
