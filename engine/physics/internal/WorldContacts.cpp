#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletConvert.h"
#include "engine/physics/internal/WorldImpl.h"
#include "engine/scene/GameObject.h"

namespace engine::physics_internal {
namespace {

/// Colliders closer than this start a collision (the contact offset); triggers need an overlap.
constexpr float kCollisionEnterDistance = 0.01f;
constexpr float kTriggerEnterDistance = 0.0f;

std::uint64_t PairKey(std::uint32_t low, std::uint32_t high) { return (std::uint64_t{low} << 32) | high; }

/// The collider behind one side of a contact point: a compound body's part by child index, or a
/// static or trigger object's own collider.
ColliderBinding* ColliderAt(const btCollisionObject* object, int childIndex)
{
    if (BodyBinding* body = BodyOf(object)) {
        if (childIndex >= 0 && childIndex < static_cast<int>(body->children.size())) {
            return body->children[static_cast<std::size_t>(childIndex)];
        }
        return body->children.size() == 1 ? body->children.front() : nullptr;
    }
    return ColliderOf(object);
}

glm::vec3 VelocityAt(const BodyBinding* body, const glm::vec3& point)
{
    if (!body) {
        return glm::vec3(0.0f);
    }
    const btVector3 arm = ToBt(point) - body->rigid->getCenterOfMassPosition();
    return ToGlm(body->preStepVelocity + body->preStepAngular.cross(arm));
}

} // namespace

void WorldImpl::FindContacts()
{
    // 1. Every contact point of the step, as a pair of colliders ordered by id.
    _candidates.clear();
    const int manifolds = _dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = _dispatcher.getManifoldByIndexInternal(i);
        const int count = manifold->getNumContacts();
        if (count == 0) {
            continue;
        }
        const btCollisionObject* body0 = manifold->getBody0();
        const btCollisionObject* body1 = manifold->getBody1();
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            ColliderBinding* first = ColliderAt(body0, point.m_index0);
            ColliderBinding* second = ColliderAt(body1, point.m_index1);
            if (!first || !second || first == second || !_layers.Collides(first->layer, second->layer)) {
                continue;
            }
            ContactPoint contact;
            contact.point = 0.5f * (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB()));
            // Bullet's normal points from body 1 towards body 0.
            contact.normal = ToGlm(point.m_normalWorldOnB);
            contact.separation = point.getDistance();
            if (first->id > second->id) {
                std::swap(first, second);
                contact.normal = -contact.normal;
            }
            _candidates.push_back({PairKey(first->id, second->id), first, second, contact, contact.separation});
        }
    }
    // Pairs with a trigger have no manifold: their overlap tests (triggers report no points).
    _triggerOverlaps.clear();
    CollectTriggerOverlaps(_triggerOverlaps);
    for (const TriggerOverlap& overlap : _triggerOverlaps) {
        ColliderBinding* first = overlap.a;
        ColliderBinding* second = overlap.b;
        if (first->id > second->id) {
            std::swap(first, second);
        }
        ContactPoint contact;
        contact.separation = overlap.distance;
        _candidates.push_back({PairKey(first->id, second->id), first, second, contact, overlap.distance});
    }
    std::sort(_candidates.begin(), _candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.key < b.key; });

    // 2. Pairs touching now; those that were not touching after the last step are new.
    _touchingNext.clear();
    for (std::size_t begin = 0; begin < _candidates.size();) {
        std::size_t end = begin + 1;
        float nearest = _candidates[begin].distance;
        while (end < _candidates.size() && _candidates[end].key == _candidates[begin].key) {
            nearest = std::min(nearest, _candidates[end].distance);
            ++end;
        }
        const Candidate& pair = _candidates[begin];
        const bool trigger = pair.a->trigger || pair.b->trigger;
        const BodyBinding* bodyA = pair.a->body;
        const BodyBinding* bodyB = pair.b->body;
        // Collisions need a moving body on one side; triggers need a body on one side.
        const bool reported = trigger ? (bodyA || bodyB)
                                      : ((bodyA && bodyA->IsDynamic()) || (bodyB && bodyB->IsDynamic()));
        // Only a pair that counts is remembered as touching: a kinematic body resting in a static
        // collider is not, so the step at which the body turns dynamic (or gets a body at all)
        // reports the contact once, as if it had just begun.
        const bool wasTouching = std::binary_search(_touching.begin(), _touching.end(), pair.key);
        // Once touching, a pair stays so while Bullet keeps any point for it (no flicker at the edge).
        const bool touching =
            reported && (wasTouching || nearest < (trigger ? kTriggerEnterDistance : kCollisionEnterDistance));
        if (touching) {
            _touchingNext.push_back(pair.key);
        }
        if (touching && !wasTouching) {
            Event event;
            event.a = Handle<Collider>(pair.a->collider);
            event.b = Handle<Collider>(pair.b->collider);
            event.bodyA = Handle<Rigidbody>(bodyA ? bodyA->body : nullptr);
            event.bodyB = Handle<Rigidbody>(bodyB ? bodyB->body : nullptr);
            event.firstPoint = static_cast<std::uint32_t>(_eventPoints.size());
            event.pointCount = static_cast<std::uint32_t>(end - begin);
            for (std::size_t k = begin; k < end; ++k) {
                _eventPoints.push_back(_candidates[k].point);
            }
            event.velocityA = VelocityAt(bodyA, pair.point.point);
            event.velocityB = VelocityAt(bodyB, pair.point.point);
            event.trigger = trigger;
            _events.push_back(event);
        }
        begin = end;
    }
    _touching.swap(_touchingNext);
}

void WorldImpl::Deliver(GameObject& target, const Collision* collision, Collider* triggerOther)
{
    // By index: a callback may add components to this object.
    const auto& components = target.Components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* component = components[i].get();
        if (component->IsDestroyRequested() || !component->IsActiveAndEnabled()) {
            continue;
        }
        if (collision) {
            component->OnCollisionEnter(*collision);
        } else {
            component->OnTriggerEnter(*triggerOther);
        }
    }
}

void WorldImpl::DispatchContacts()
{
    if (_dispatching) {
        return;
    }
    _dispatching = true;
    for (std::size_t i = 0; i < _events.size(); ++i) {
        const Event event = _events[i];
        for (int side = 0; side < 2; ++side) {
            // Re-read both every time: a callback may have disabled either collider.
            Collider* self = (side == 0 ? event.a : event.b).Get();
            Collider* other = (side == 0 ? event.b : event.a).Get();
            if (!self || !other) {
                break;
            }
            Rigidbody* selfBody = (side == 0 ? event.bodyA : event.bodyB).Get();
            GameObject& selfObject = self->gameObject();
            GameObject* bodyObject = selfBody ? &selfBody->gameObject() : nullptr;
            if (bodyObject == &selfObject) {
                bodyObject = nullptr;
            }
            if (event.trigger) {
                Deliver(selfObject, nullptr, other);
                if (bodyObject && event.b.Get() && event.a.Get()) {
                    Deliver(*bodyObject, nullptr, other);
                }
                continue;
            }
            _collision.collider = other;
            _collision.rigidbody = (side == 0 ? event.bodyB : event.bodyA).Get();
            _collision.gameObject = &other->gameObject();
            _collision.thisCollider = self;
            _collision.contacts.clear();
            const float flip = side == 0 ? 1.0f : -1.0f;
            for (std::uint32_t k = 0; k < event.pointCount; ++k) {
                ContactPoint contact = _eventPoints[event.firstPoint + k];
                contact.normal *= flip;
                _collision.contacts.push_back(contact);
            }
            _collision.relativeVelocity = side == 0 ? event.velocityA - event.velocityB : event.velocityB - event.velocityA;
            Deliver(selfObject, &_collision, nullptr);
            if (bodyObject && event.a.Get() && event.b.Get()) {
                Deliver(*bodyObject, &_collision, nullptr);
            }
        }
    }
    _events.clear();
    _eventPoints.clear();
    _dispatching = false;
}

} // namespace engine::physics_internal
