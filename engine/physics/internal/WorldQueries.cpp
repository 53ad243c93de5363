#include <algorithm>
#include <cmath>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/physics/internal/BulletConvert.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine::physics_internal {
namespace {

/// An unbounded ray stops here: far beyond any stage, short enough to keep float precision.
constexpr float kLongestRay = 10000.0f;

/// Collects the hits of one ray that pass the layer mask and the trigger rule, per collider
/// (compound bodies are tested part by part).
class RayCollector final : public btCollisionWorld::RayResultCallback {
public:
    RayCollector(const btVector3& from, const btVector3& to, float length, std::uint32_t mask, bool hitTriggers,
                 std::vector<RaycastHit>* all, const GameObject* ignored)
        : _from(from), _to(to), _length(length), _mask(mask), _hitTriggers(hitTriggers), _all(all), _ignored(ignored)
    {
        // Bullet's default ray test against convex solids is approximate (a few percent of a small
        // radius); the GJK one is exact enough for placing things on surfaces.
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (const BodyBinding* body = BodyOf(object)) {
            // A body under the ignored object has all its colliders under it too.
            return (body->layerBits & _mask) != 0 && !(body->body && Ignored(body->body->gameObject()));
        }
        return Accepts(ColliderOf(object));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        const btCollisionObject* object = result.m_collisionObject;
        ColliderBinding* collider = nullptr;
        if (const BodyBinding* body = BodyOf(object)) {
            const int index = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
            if (index >= 0 && index < static_cast<int>(body->children.size())) {
                collider = body->children[static_cast<std::size_t>(index)];
            } else if (body->children.size() == 1) {
                collider = body->children.front();
            }
        } else {
            collider = ColliderOf(object);
        }
        if (!Accepts(collider)) {
            return m_closestHitFraction;
        }
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        RaycastHit hit;
        hit.point = ToGlm(_from.lerp(_to, result.m_hitFraction));
        hit.normal = normal.length2() > 0 ? ToGlm(normal.normalized()) : glm::vec3(0, 1, 0);
        hit.distance = result.m_hitFraction * _length;
        hit.collider = collider->collider;
        hit.rigidbody = collider->body ? collider->body->body : nullptr;
        if (_all) {
            _all->push_back(hit);
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = object;
        nearest = hit;
        return result.m_hitFraction;
    }

    std::optional<RaycastHit> nearest;

private:
    bool Accepts(const ColliderBinding* collider) const
    {
        return collider && (collider->LayerBit() & _mask) != 0 && (_hitTriggers || !collider->trigger) &&
               !Ignored(collider->collider->gameObject());
    }

    bool Ignored(const GameObject& object) const
    {
        if (!_ignored) {
            return false;
        }
        for (const Transform* t = &object.transform(); t; t = t->Parent()) {
            if (&t->gameObject() == _ignored) {
                return true;
            }
        }
        return false;
    }

    btVector3 _from;
    btVector3 _to;
    float _length;
    std::uint32_t _mask;
    bool _hitTriggers;
    std::vector<RaycastHit>* _all;
    const GameObject* _ignored;
};

// Rays against the world's solids. Bullet tests a ray against a convex solid with a GJK convex
// cast (some 6000 instructions a solid); the solids here are boxes, spheres and capsules, and a
// ray that starts outside one is met directly: a sphere and a capsule are a point and a segment
// grown by the radius, a box is its core (the half extents less the margin) grown by the margin,
// as Bullet's GJK sees them. A ray that starts inside one gets the answer of Bullet's cast worked
// out directly; a solid of another kind still gets Bullet's cast.

/// First t in [0, 1] at which from + t * delta enters the sphere of `radius` about `centre`.
bool RaySphere(const btVector3& from, const btVector3& delta, const btVector3& centre, btScalar radius, btScalar& t)
{
    const btVector3 m = from - centre;
    const btScalar a = delta.length2();
    const btScalar b = m.dot(delta);
    const btScalar c = m.length2() - radius * radius;
    if (a <= 0 || (c > 0 && b > 0)) {
        return false;
    }
    const btScalar disc = b * b - a * c;
    if (disc < 0) {
        return false;
    }
    const btScalar hit = (-b - std::sqrt(disc)) / a;
    if (hit < 0 || hit > 1) {
        return false;
    }
    t = hit;
    return true;
}

/// First t in [0, 1] at which the ray enters the capsule of the segment [p, q] and `radius`.
bool RayCapsule(const btVector3& from, const btVector3& delta, const btVector3& p, const btVector3& q, btScalar radius,
                btScalar& t)
{
    bool found = false;
    btScalar best = 2;
    const btVector3 axis = q - p;
    const btScalar length2 = axis.length2();
    if (length2 > 0) {
        // The side: the infinite cylinder, then only where the point is between the ends.
        const btVector3 m = from - p;
        const btScalar md = m.dot(axis);
        const btScalar nd = delta.dot(axis);
        const btScalar a = length2 * delta.length2() - nd * nd;
        const btScalar b = length2 * m.dot(delta) - nd * md;
        const btScalar c = length2 * m.length2() - md * md - radius * radius * length2;
        if (a > 0) {
            const btScalar disc = b * b - a * c;
            if (disc >= 0) {
                const btScalar hit = (-b - std::sqrt(disc)) / a;
                const btScalar along = md + hit * nd;
                if (hit >= 0 && hit <= 1 && along >= 0 && along <= length2) {
                    best = hit;
                    found = true;
                }
            }
        }
    }
    btScalar cap = 0;
    if (RaySphere(from, delta, p, radius, cap) && cap < best) {
        best = cap;
        found = true;
    }
    if (RaySphere(from, delta, q, radius, cap) && cap < best) {
        best = cap;
        found = true;
    }
    if (found) {
        t = best;
    }
    return found;
}

/// First t in [0, 1] at which the ray enters the box [-half, half].
bool RayBox(const btVector3& from, const btVector3& delta, const btVector3& half, btScalar& t)
{
    btScalar enter = 0;
    btScalar leave = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(delta[i]) < btScalar(1e-12)) {
            if (from[i] < -half[i] || from[i] > half[i]) {
                return false;
            }
            continue;
        }
        btScalar t0 = (-half[i] - from[i]) / delta[i];
        btScalar t1 = (half[i] - from[i]) / delta[i];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) {
            return false;
        }
    }
    t = enter;
    return true;
}

/// The nearest point of a solid's core to `point` (all in the solid's space), and the radius the
/// core is grown by; false for solids that are not met directly.
bool CoreOf(const btConvexShape& shape, const btVector3& point, btVector3& nearest, btScalar& grow)
{
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
        nearest.setValue(0, 0, 0);
        grow = static_cast<const btSphereShape&>(shape).getRadius();
        return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        const int axis = capsule.getUpAxis();
        nearest.setValue(0, 0, 0);
        nearest[axis] = btClamped(point[axis], -capsule.getHalfHeight(), capsule.getHalfHeight());
        grow = capsule.getRadius();
        return true;
    }
    case BOX_SHAPE_PROXYTYPE: {
        const auto& box = static_cast<const btBoxShape&>(shape);
        const btVector3 half = box.getHalfExtentsWithoutMargin();
        nearest.setValue(btClamped(point.x(), -half.x(), half.x()), btClamped(point.y(), -half.y(), half.y()),
                         btClamped(point.z(), -half.z(), half.z()));
        grow = box.getMargin();
        return true;
    }
    default:
        return false;
    }
}

/// First t in [0, 1] at which a ray that starts outside enters a box, sphere or capsule (in the
/// solid's space).
bool RaySolid(const btConvexShape& shape, const btVector3& from, const btVector3& delta, btScalar& t)
{
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
        return RaySphere(from, delta, btVector3(0, 0, 0), static_cast<const btSphereShape&>(shape).getRadius(), t);
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        btVector3 end(0, 0, 0);
        end[capsule.getUpAxis()] = capsule.getHalfHeight();
        return RayCapsule(from, delta, -end, end, capsule.getRadius(), t);
    }
    case BOX_SHAPE_PROXYTYPE: {
        const auto& box = static_cast<const btBoxShape&>(shape);
        const btVector3 core = box.getHalfExtentsWithoutMargin();
        const btScalar margin = box.getMargin();
        // Nothing is hit that the full box is not; a hit on a face's flat part is the answer.
        if (!RayBox(from, delta, core + btVector3(margin, margin, margin), t)) {
            return false;
        }
        const btVector3 at = from + delta * t;
        int outside = 0;
        for (int i = 0; i < 3; ++i) {
            outside += std::abs(at[i]) > core[i] ? 1 : 0;
        }
        if (outside <= 1 || margin <= 0) {
            return true;
        }
        // Near an edge or a corner: the rounded box is the core grown along each axis alone,
        // and the twelve edges as capsules.
        bool found = false;
        btScalar best = 2;
        btScalar hit = 0;
        for (int i = 0; i < 3; ++i) {
            btVector3 slab = core;
            slab[i] += margin;
            if (RayBox(from, delta, slab, hit) && hit < best) {
                best = hit;
                found = true;
            }
        }
        for (int axis = 0; axis < 3; ++axis) {
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            for (int corner = 0; corner < 4; ++corner) {
                btVector3 p;
                p[u] = (corner & 1) ? core[u] : -core[u];
                p[v] = (corner & 2) ? core[v] : -core[v];
                p[axis] = -core[axis];
                btVector3 q = p;
                q[axis] = core[axis];
                if (RayCapsule(from, delta, p, q, margin, hit) && hit < best) {
                    best = hit;
                    found = true;
                }
            }
        }
        if (found) {
            t = best;
        }
        return found;
    }
    default:
        return false;
    }
}

/// Tests one ray against collision objects for a RayCollector, solid by solid.
class RayTester final : public btBroadphaseRayCallback {
public:
    RayTester(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& results)
        : _from(from), _to(to), _results(results)
    {
        btVector3 direction = to - from;
        direction.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = direction.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        if (_results.m_closestHitFraction == btScalar(0)) {
            return false;
        }
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (_results.needsCollision(object->getBroadphaseHandle())) {
            _object = object;
            TestShape(object->getCollisionShape(), object->getWorldTransform(), -1);
        }
        return true;
    }

private:
    struct ChildRays final : btDbvt::ICollide {
        RayTester* tester;
        const btCompoundShape* compound;
        const btTransform* pose;
        void Process(const btDbvtNode* leaf) override
        {
            const int index = leaf->dataAsInt;
            tester->TestShape(compound->getChildShape(index), *pose * compound->getChildTransform(index), index);
        }
    };

    /// `child`: the solid's index in the compound that holds it, -1 for an object's own shape.
    void TestShape(const btCollisionShape* shape, const btTransform& pose, int child)
    {
        if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            if (const btDbvt* tree = compound->getDynamicAabbTree(); tree && tree->m_root) {
                ChildRays rays;
                rays.tester = this;
                rays.compound = compound;
                rays.pose = &pose;
                btDbvt::rayTest(tree->m_root, pose.invXform(_from), pose.invXform(_to), rays);
            } else {
                for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                    TestShape(compound->getChildShape(i), pose * compound->getChildTransform(i), i);
                }
            }
            return;
        }
        if (!shape->isConvex()) {
            return;
        }
        const auto& convex = static_cast<const btConvexShape&>(*shape);
        const btVector3 from = pose.invXform(_from);
        const btVector3 delta = pose.invXform(_to) - from;
        btVector3 nearest;
        btScalar grow = 0;
        if (CoreOf(convex, from, nearest, grow) && (from - nearest).length2() > grow * grow) {
            btScalar t = 0;
            if (!RaySolid(convex, from, delta, t) || t >= _results.m_closestHitFraction) {
                return;
            }
            const btVector3 at = from + delta * t;
            CoreOf(convex, at, nearest, grow);
            btVector3 normal = at - nearest;
            if (normal.length2() <= btScalar(1e-12)) {
                normal = -delta;
            }
            Report(pose.getBasis() * normal.normalized(), t, child);
            return;
        }
        // A ray from inside a box, sphere or capsule. Off the core (within the grown shell),
        // Bullet's cast reports a hit where the ray starts, with the normal from the core out
        // through that point, when the ray heads inward along it, and none otherwise; from inside
        // the core it reports none (it has no penetration solver).
        const int type = convex.getShapeType();
        if (type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE || type == BOX_SHAPE_PROXYTYPE) {
            const btVector3 offCore = from - nearest;
            if (offCore.length2() <= btScalar(1e-8)) {
                return;
            }
            const btVector3 out = offCore.normalized();
            if (out.dot(delta) < 0 && _results.m_closestHitFraction > 0) {
                Report(pose.getBasis() * out, 0, child);
            }
            return;
        }
        // Bullet's own cast, as btCollisionWorld::rayTestSingleInternal does it.
        btConvexCast::CastResult cast;
        cast.m_fraction = _results.m_closestHitFraction;
        btSphereShape point(0);
        point.setMargin(0);
        btVoronoiSimplexSolver simplex;
        btGjkConvexCast caster(&point, &convex, &simplex);
        const btTransform rayFrom(btQuaternion::getIdentity(), _from);
        const btTransform rayTo(btQuaternion::getIdentity(), _to);
        if (caster.calcTimeOfImpact(rayFrom, rayTo, pose, pose, cast) && cast.m_normal.length2() > btScalar(0.0001) &&
            cast.m_fraction < _results.m_closestHitFraction) {
            Report(cast.m_normal.normalized(), cast.m_fraction, child);
        }
    }

    void Report(const btVector3& normal, btScalar fraction, int child)
    {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
        btCollisionWorld::LocalRayResult result(_object, child >= 0 ? &info : nullptr, normal, fraction);
        _results.addSingleResult(result, true);
    }

    btVector3 _from;
    btVector3 _to;
    btCollisionWorld::RayResultCallback& _results;
    const btCollisionObject* _object = nullptr;
};

/// The first thing a compound body's sweep sphere meets: not the body itself, not triggers, only
/// layers the body collides with, and only surfaces it moves into.
class SweepCollector final : public btCollisionWorld::ClosestConvexResultCallback {
public:
    SweepCollector(const BodyBinding& self, const LayerCollisionMatrix& layers, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), _self(self), _layers(layers), _motion(to - from)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return OwnerOf(object) != &_self && object->hasContactResponse() &&
               _layers.AnyCollide(LayerBitsOf(object), _self.layerBits);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        if (normal.dot(_motion) >= 0) {
            return btScalar(1);
        }
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

private:
    const BodyBinding& _self;
    const LayerCollisionMatrix& _layers;
    btVector3 _motion;
};

} // namespace

void WorldImpl::SweepCompound(BodyBinding& body)
{
    btRigidBody& rigid = *body.rigid;
    const btVector3 from = body.preStepCenter;
    const btVector3 to = rigid.getCenterOfMassPosition();
    if ((to - from).length2() <= rigid.getCcdSquareMotionThreshold()) {
        return;
    }
    const btSphereShape sphere(rigid.getCcdSweptSphereRadius());
    const btTransform start(btQuaternion::getIdentity(), from);
    const btTransform end(btQuaternion::getIdentity(), to);
    SweepCollector collector(body, _layers, from, to);
    _bullet->convexSweepTest(&sphere, start, end, collector);
    if (!collector.hasHit()) {
        return;
    }
    btTransform pose = rigid.getWorldTransform();
    pose.setOrigin(from.lerp(to, collector.m_closestHitFraction));
    rigid.setCenterOfMassTransform(pose);
}

std::optional<RaycastHit> WorldImpl::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                             std::uint32_t layerMask, bool hitTriggers,
                                             std::vector<RaycastHit>* all, const GameObject* ignored) const
{
    const float length = glm::length(direction);
    if (!std::isfinite(length) || length <= 0.0f || !(maxDistance > 0.0f) || !std::isfinite(origin.x) ||
        !std::isfinite(origin.y) || !std::isfinite(origin.z)) {
        return std::nullopt;
    }
    const float distance = std::min(maxDistance, kLongestRay);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + direction / length * distance);
    const std::size_t firstNew = all ? all->size() : 0;
    RayCollector collector(from, to, distance, layerMask, hitTriggers, all, ignored);
    RayTester tester(from, to, collector);
    _bullet->getBroadphase()->rayTest(from, to, tester);
    if (all) {
        std::sort(all->begin() + static_cast<std::ptrdiff_t>(firstNew), all->end(),
                  [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
        return all->size() > firstNew ? std::optional<RaycastHit>((*all)[firstNew]) : std::nullopt;
    }
    return collector.nearest;
}

} // namespace engine::physics_internal
