#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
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
                 std::vector<RaycastHit>* all)
        : _from(from), _to(to), _length(length), _mask(mask), _hitTriggers(hitTriggers), _all(all)
    {
        // Bullet's default ray test against convex solids is approximate (a few percent of a small
        // radius); the GJK one is exact enough for placing things on surfaces.
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (const BodyBinding* body = BodyOf(object)) {
            return (body->layerBits & _mask) != 0;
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
        return collider && (collider->LayerBit() & _mask) != 0 && (_hitTriggers || !collider->trigger);
    }

    btVector3 _from;
    btVector3 _to;
    float _length;
    std::uint32_t _mask;
    bool _hitTriggers;
    std::vector<RaycastHit>* _all;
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
                                             std::vector<RaycastHit>* all) const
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
    RayCollector collector(from, to, distance, layerMask, hitTriggers, all);
    _bullet->rayTest(from, to, collector);
    if (all) {
        std::sort(all->begin() + static_cast<std::ptrdiff_t>(firstNew), all->end(),
                  [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
        return all->size() > firstNew ? std::optional<RaycastHit>((*all)[firstNew]) : std::nullopt;
    }
    return collector.nearest;
}

} // namespace engine::physics_internal
