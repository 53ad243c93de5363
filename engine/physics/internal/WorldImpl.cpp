#include "engine/physics/internal/WorldImpl.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletConvert.h"
#include "engine/physics/internal/ShapeFactory.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

namespace engine::physics_internal {
namespace {

std::vector<WorldImpl*> g_worlds;
std::vector<Collider*> g_waitingColliders;
std::vector<Rigidbody*> g_waitingBodies;
bool g_waitLogged = false;

constexpr int kFilterGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kFilterMask = btBroadphaseProxy::AllFilter;
/// Speeds under which a body may fall asleep (world units and radians per second).
constexpr btScalar kSleepLinearSpeed = 0.1f;
constexpr btScalar kSleepAngularSpeed = 0.1f;

/// Parts of compounds pair only if their layers collide (Bullet asks per pair of child shapes).
bool ChildShapesMayCollide(const btCollisionShape* a, const btCollisionShape* b)
{
    const auto* first = static_cast<const ColliderBinding*>(a->getUserPointer());
    const auto* second = static_cast<const ColliderBinding*>(b->getUserPointer());
    if (!first || !second || !first->layers) {
        return true;
    }
    return first->layers->Collides(first->layer, second->layer);
}

/// Friction and bounciness of each new contact point, from the two touching colliders' materials.
bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                      const btCollisionObjectWrapper* wrap1, int, int)
{
    const auto* first = static_cast<const ColliderBinding*>(wrap0->getCollisionShape()->getUserPointer());
    const auto* second = static_cast<const ColliderBinding*>(wrap1->getCollisionShape()->getUserPointer());
    if (first && second && first->collider && second->collider) {
        const PhysicsMaterial& a = first->collider->Material();
        const PhysicsMaterial& b = second->collider->Material();
        point.m_combinedFriction = PhysicsMaterial::Combine(a.friction, a.frictionCombine, b.friction, b.frictionCombine);
        point.m_combinedRestitution =
            PhysicsMaterial::Combine(a.bounciness, a.bounceCombine, b.bounciness, b.bounceCombine);
    }
    return false;
}

template <class T>
void SwapRemove(std::vector<T*>& list, int T::*slot, T& item)
{
    const int index = item.*slot;
    assert(index >= 0 && index < static_cast<int>(list.size()) && list[static_cast<std::size_t>(index)] == &item);
    if (index < 0 || index >= static_cast<int>(list.size())) {
        return;
    }
    T* last = list.back();
    list[static_cast<std::size_t>(index)] = last;
    last->*slot = index;
    list.pop_back();
    item.*slot = -1;
}

/// The solver and inertia leak tiny spins into frozen axes (they are frozen in world axes, the
/// inertia is not diagonal there); zero them.
void KeepFrozenAxes(btRigidBody& rigid)
{
    rigid.setLinearVelocity(rigid.getLinearVelocity() * rigid.getLinearFactor());
    rigid.setAngularVelocity(rigid.getAngularVelocity() * rigid.getAngularFactor());
}

bool SameGeometry(const ColliderShape& a, const ColliderShape& b)
{
    return a.kind == b.kind && a.size == b.size && a.radius == b.radius && a.height == b.height && a.direction == b.direction;
}

} // namespace

bool BodyBinding::IsDynamic() const { return !body->IsKinematic(); }

bool LayerPairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    const BodyBinding* ownerA = OwnerOf(a);
    const BodyBinding* ownerB = OwnerOf(b);
    if (ownerA == ownerB) {
        // Two statics, or two parts of one body.
        return false;
    }
    return _layers.AnyCollide(LayerBitsOf(a), LayerBitsOf(b));
}

// --- the world ------------------------------------------------------------------------------------

namespace {
/// Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms (some 4.4 MB,
/// touched as they are handed out); a game scene has a few dozen of each. Past the pools Bullet
/// takes more from the heap, so this only sets how much is kept at hand.
btDefaultCollisionConstructionInfo PoolSizes()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}
} // namespace

WorldImpl::WorldImpl(PhysicsWorld& owner)
    : _owner(owner), _configuration(PoolSizes()), _dispatcher(&_configuration), _filter(_layers)
{
    _bullet = std::make_unique<SteppingWorld>(&_dispatcher, &_broadphase, &_solver, &_configuration);
    _bullet->getPairCache()->setOverlapFilterCallback(&_filter);
    _bullet->setGravity(ToBt(_gravity));
    // Statics are re-boxed only when they move (we tell Bullet); active bodies every step.
    _bullet->setForceUpdateAllAabbs(false);
    // A new proxy's pairs are found by the step's tree-against-tree pass, not by a query of its
    // own when it is added: adding a stroke segment (a static, which never pairs with statics)
    // otherwise walked the whole chain of earlier segments, about 70% of the cost of the segment.
    _broadphase.m_deferedcollide = true;
    // The set of statics and resting bodies is rebuilt top down as it grows (RebalanceResting);
    // Bullet's own pass over it every step (re-inserting 1% of its leaves) only moved its nodes
    // about, so that each new stroke segment walked a tree that the step had just scattered.
    _broadphase.m_fupdates = 0;
    // Pairs with a trigger are only tested for overlap (TriggerPairs.cpp).
    _dispatcher.setNearCallback(&WorldImpl::NearCallback);
    // A sphere or capsule against a box is met directly (RoundBoxPairs.cpp).
    RegisterRoundBoxPairs(_dispatcher);
    gCompoundChildShapePairCallback = &ChildShapesMayCollide;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayCollide;
    gContactAddedCallback = &CombineMaterials;
    _candidates.reserve(256);
    _touching.reserve(256);
    _touchingNext.reserve(256);
    _events.reserve(32);
    _eventPoints.reserve(128);
    _collision.contacts.reserve(8);

    g_worlds.push_back(this);
    // Bodies first, so the colliders that wait with them join them rather than the static world.
    for (Rigidbody* body : std::exchange(g_waitingBodies, {})) {
        body->_waiting = false;
        AddBody(*body);
    }
    for (Collider* collider : std::exchange(g_waitingColliders, {})) {
        collider->_waiting = false;
        AddCollider(*collider);
    }
    AdoptWaitingJoints(*this);
}

WorldImpl::~WorldImpl()
{
    std::erase(g_worlds, this);
    RemoveAllJoints();
    // Take everything out of Bullet, then hand the components back to the waiting lists.
    for (const auto& group : _staticGroups) {
        for (ColliderBinding* binding : group->members) {
            binding->collider->transform().Unobserve();
        }
    }
    for (auto& binding : _colliders) {
        if (binding->object) {
            _bullet->removeCollisionObject(binding->object.get());
        }
    }
    for (auto& body : _bodies) {
        _bullet->removeRigidBody(body->rigid.get());
    }
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    for (auto& body : _bodies) {
        body->body->_binding = nullptr;
        bodies.push_back(body->body);
    }
    for (auto& binding : _colliders) {
        binding->collider->_binding = nullptr;
        colliders.push_back(binding->collider);
    }
    _bodies.clear();
    _colliders.clear();
    _staticGroups.clear();
    _staticGroupByParent.clear();
    for (Rigidbody* body : bodies) {
        Wait(*body, true);
    }
    for (Collider* collider : colliders) {
        Wait(*collider, true);
    }
    if (WorldImpl* next = Current()) {
        for (Rigidbody* body : std::exchange(g_waitingBodies, {})) {
            body->_waiting = false;
            next->AddBody(*body);
        }
        for (Collider* collider : std::exchange(g_waitingColliders, {})) {
            collider->_waiting = false;
            next->AddCollider(*collider);
        }
        AdoptWaitingJoints(*next);
    }
}

WorldImpl* WorldImpl::Current() { return g_worlds.empty() ? nullptr : g_worlds.back(); }

void WorldImpl::Wait(Collider& collider, bool quiet)
{
    if (!collider._waiting) {
        collider._waiting = true;
        g_waitingColliders.push_back(&collider);
    }
    if (!quiet && !g_waitLogged) {
        g_waitLogged = true;
        Log::Info("Physics: no PhysicsWorld yet; colliders and bodies wait for one");
    }
}

void WorldImpl::Wait(Rigidbody& body, bool quiet)
{
    if (!body._waiting) {
        body._waiting = true;
        g_waitingBodies.push_back(&body);
    }
    if (!quiet && !g_waitLogged) {
        g_waitLogged = true;
        Log::Info("Physics: no PhysicsWorld yet; colliders and bodies wait for one");
    }
}

void WorldImpl::StopWaiting(Collider& collider)
{
    if (collider._waiting) {
        collider._waiting = false;
        std::erase(g_waitingColliders, &collider);
    }
}

void WorldImpl::StopWaiting(Rigidbody& body)
{
    if (body._waiting) {
        body._waiting = false;
        std::erase(g_waitingBodies, &body);
    }
}

// --- colliders ------------------------------------------------------------------------------------

ColliderBinding& WorldImpl::NewBinding(Collider& collider)
{
    auto owned = std::make_unique<ColliderBinding>();
    ColliderBinding& binding = *owned;
    binding.world = this;
    binding.collider = &collider;
    binding.id = ++_nextColliderId;
    binding.layers = &_layers;
    binding.storeIndex = static_cast<int>(_colliders.size());
    collider._binding = &binding;
    _colliders.push_back(std::move(owned));
    return binding;
}

void WorldImpl::FreeBinding(ColliderBinding& binding)
{
    binding.collider->_binding = nullptr;
    const auto index = static_cast<std::size_t>(binding.storeIndex);
    assert(index < _colliders.size() && _colliders[index].get() == &binding);
    std::swap(_colliders[index], _colliders.back());
    _colliders[index]->storeIndex = static_cast<int>(index);
    _colliders.pop_back();
}

void WorldImpl::AddCollider(Collider& collider)
{
    assert(!collider._binding && "AddCollider: the collider is already in a world");
    ColliderBinding& binding = NewBinding(collider);
    binding.body = ResolveOwner(collider.gameObject());
    Place(binding);
}

void WorldImpl::RemoveCollider(Collider& collider)
{
    ColliderBinding* binding = collider._binding;
    if (!binding || binding->world != this) {
        return;
    }
    Unplace(*binding);
    FreeBinding(*binding);
}

BodyBinding* WorldImpl::ResolveOwner(const GameObject& object) const
{
    for (const Transform* t = &object.transform(); t; t = t->Parent()) {
        if (auto it = _bodyByObject.find(&t->gameObject()); it != _bodyByObject.end()) {
            return it->second;
        }
    }
    return nullptr;
}

btTransform WorldImpl::WorldPose(const Collider& collider) const
{
    return MakeTransform(collider.WorldCenter(), collider.WorldRotation());
}

btTransform WorldImpl::RelativePose(const BodyBinding& body, const Collider& collider) const
{
    const Transform& bodyTransform = body.body->transform();
    const glm::quat inverse = glm::inverse(bodyTransform.Rotation());
    return MakeTransform(inverse * (collider.WorldCenter() - bodyTransform.Position()), inverse * collider.WorldRotation());
}

void WorldImpl::Place(ColliderBinding& binding)
{
    Collider& collider = *binding.collider;
    const Transform& t = collider.transform();
    binding.trigger = collider.IsTrigger();
    binding.layer = collider.gameObject().Layer();
    binding.syncedVersion = t.Version();
    binding.geometry = collider.ScaledShape(t.LossyScale());
    binding.shape = CreateBulletShape(binding.geometry);
    binding.shape->setUserPointer(&binding);
    if (!binding.body) {
        AddStatic(binding);
        return;
    }
    BodyBinding& body = *binding.body;
    binding.local = RelativePose(body, collider);
    if (binding.trigger) {
        AddBodyTrigger(body, binding);
    } else {
        AddPart(body, binding);
    }
    if (&collider.gameObject() != &body.body->gameObject()) {
        binding.remoteIndex = static_cast<int>(body.remote.size());
        body.remote.push_back(&binding);
    }
}

void WorldImpl::Unplace(ColliderBinding& binding)
{
    ForgetTriggerOverlaps(binding);
    if (binding.body) {
        BodyBinding& body = *binding.body;
        if (binding.remoteIndex >= 0) {
            SwapRemove(body.remote, &ColliderBinding::remoteIndex, binding);
        }
        if (binding.triggerIndex >= 0) {
            RemoveBodyTrigger(body, binding);
        } else if (binding.childIndex >= 0) {
            RemovePart(body, binding);
        }
    } else if (binding.group) {
        RemoveStatic(binding);
    }
    binding.object.reset();
    binding.shape.reset();
}

void WorldImpl::AddStatic(ColliderBinding& binding)
{
    Collider& collider = *binding.collider;
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(binding.shape.get());
    object->setUserPointer(&binding);
    object->setUserIndex(kColliderObject);
    int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (binding.trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    object->setCollisionFlags(flags);
    object->setWorldTransform(WorldPose(collider));
    object->setFriction(collider.Material().friction);
    object->setRestitution(collider.Material().bounciness);
    _bullet->addCollisionObject(object.get(), kFilterGroup, kFilterMask);
    object->forceActivationState(ISLAND_SLEEPING);
    binding.object = std::move(object);
    JoinStaticGroup(binding);
}

void WorldImpl::RemoveStatic(ColliderBinding& binding)
{
    _bullet->removeCollisionObject(binding.object.get());
    LeaveStaticGroup(binding);
}

void WorldImpl::JoinStaticGroup(ColliderBinding& binding)
{
    const Transform* parent = binding.collider->transform().Parent();
    StaticGroup*& slot = _staticGroupByParent[parent];
    if (!slot) {
        auto group = std::make_unique<StaticGroup>();
        group->parent = parent;
        group->readAt = Transform::LatestVersion();
        group->index = static_cast<int>(_staticGroups.size());
        slot = group.get();
        _staticGroups.push_back(std::move(group));
    }
    binding.group = slot;
    binding.groupIndex = static_cast<int>(slot->members.size());
    slot->members.push_back(&binding);
    // Its moves, layer and new parents now show in the parent's children version.
    binding.collider->transform().Observe();
}

void WorldImpl::LeaveStaticGroup(ColliderBinding& binding)
{
    StaticGroup* group = std::exchange(binding.group, nullptr);
    if (!group) {
        return;
    }
    binding.collider->transform().Unobserve();
    SwapRemove(group->members, &ColliderBinding::groupIndex, binding);
    if (!group->members.empty()) {
        return;
    }
    _staticGroupByParent.erase(group->parent);
    const auto index = static_cast<std::size_t>(group->index);
    std::swap(_staticGroups[index], _staticGroups.back());
    _staticGroups[index]->index = static_cast<int>(index);
    _staticGroups.pop_back();
}

void WorldImpl::AddPart(BodyBinding& body, ColliderBinding& binding)
{
    binding.childIndex = static_cast<int>(body.children.size());
    body.children.push_back(&binding);
    body.inner->addChildShape(binding.local, binding.shape.get());
    binding.mass = MassContribution::Of(binding.geometry, binding.local);
    body.mass.Add(binding.mass);
    body.minThickness = std::min(body.minThickness, binding.geometry.Thickness());
    CountLayer(body, binding.layer, +1);
    UpdateBodyMass(body);
}

void WorldImpl::RemovePart(BodyBinding& body, ColliderBinding& binding)
{
    // Bullet moves the last child into the freed slot; the children list mirrors it.
    body.inner->removeChildShapeByIndex(binding.childIndex);
    SwapRemove(body.children, &ColliderBinding::childIndex, binding);
    body.mass.Remove(binding.mass);
    CountLayer(body, binding.layer, -1);
    UpdateBodyMass(body);
}

void WorldImpl::AddBodyTrigger(BodyBinding& body, ColliderBinding& binding)
{
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(binding.shape.get());
    object->setUserPointer(&binding);
    object->setUserIndex(kColliderObject);
    object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                              btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    object->setWorldTransform(body.ObjectTransform() * binding.local);
    _bullet->addCollisionObject(object.get(), kFilterGroup, kFilterMask);
    object->forceActivationState(DISABLE_DEACTIVATION);
    binding.object = std::move(object);
    binding.triggerIndex = static_cast<int>(body.triggers.size());
    body.triggers.push_back(&binding);
}

void WorldImpl::RemoveBodyTrigger(BodyBinding& body, ColliderBinding& binding)
{
    _bullet->removeCollisionObject(binding.object.get());
    SwapRemove(body.triggers, &ColliderBinding::triggerIndex, binding);
}

void WorldImpl::CountLayer(BodyBinding& body, int layer, int delta)
{
    const auto slot = static_cast<std::size_t>(std::clamp(layer, 0, 31));
    const std::uint32_t before = body.layerBits;
    if (delta > 0) {
        ++body.layerCounts[slot];
    } else if (body.layerCounts[slot] > 0) {
        --body.layerCounts[slot];
    }
    const std::uint32_t bit = std::uint32_t{1} << slot;
    body.layerBits = body.layerCounts[slot] > 0 ? (body.layerBits | bit) : (body.layerBits & ~bit);
    if (body.layerBits != before && body.rigid->getBroadphaseHandle()) {
        // Pairs are filtered when they form; a new set of layers needs them formed again.
        _bullet->refreshBroadphaseProxy(body.rigid.get());
    }
}

void WorldImpl::UpdateBodyMass(BodyBinding& body)
{
    btRigidBody& rigid = *body.rigid;
    const btTransform objectPose = body.ObjectTransform();
    const btVector3 oldCenter = rigid.getCenterOfMassPosition();
    const float mass = body.body->Mass();
    PrincipalFrame principal;
    btCollisionShape* shape = body.outer.get();
    if (body.children.size() == 1 && body.children.front()->mass.volume > 0.0) {
        // One part: the body's frame is the part's own, and the part's solid is the body's shape.
        const ColliderBinding& part = *body.children.front();
        const glm::dvec3 inertia = part.mass.ownAxesInertia * (static_cast<double>(mass) / part.mass.volume);
        principal.frame = part.local;
        principal.inertia = btVector3(btScalar(inertia.x), btScalar(inertia.y), btScalar(inertia.z));
        shape = part.shape.get();
    } else {
        principal = body.mass.Principal(mass);
    }
    body.principal = principal.frame;
    body.principalInverse = principal.frame.inverse();
    body.outer->updateChildTransform(0, body.principalInverse, true);
    if (rigid.getCollisionShape() != shape) {
        rigid.setCollisionShape(shape);
        if (rigid.getBroadphaseHandle()) {
            // Bullet keeps collision algorithms per pair and shape kind: form the pairs again.
            _bullet->refreshBroadphaseProxy(&rigid);
        }
    }

    const bool dynamic = body.IsDynamic();
    if (dynamic) {
        rigid.setMassProps(mass, principal.inertia);
    } else {
        rigid.setMassProps(0, btVector3(0, 0, 0));
        // Bullet marks massless bodies static; ours stay kinematic.
        rigid.setCollisionFlags(rigid.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    }
    rigid.updateInertiaTensor();

    // The object stays where it is; the centre of mass moves under it.
    const btTransform centerPose = objectPose * body.principal;
    if (dynamic) {
        const btVector3 spin = rigid.getAngularVelocity();
        rigid.setLinearVelocity(rigid.getLinearVelocity() + spin.cross(centerPose.getOrigin() - oldCenter));
        rigid.setCenterOfMassTransform(centerPose);
        rigid.activate(true);
    } else {
        rigid.setWorldTransform(centerPose);
        rigid.setInterpolationWorldTransform(centerPose);
    }
    ApplyGravity(body);
    UpdateContinuousDetection(body);
    if (rigid.getBroadphaseHandle()) {
        _bullet->updateSingleAabb(&rigid);
    }
    if (body.jointCount > 0) {
        UpdateJointFrames(body);
    }
}

void WorldImpl::UpdateContinuousDetection(BodyBinding& body)
{
    btRigidBody& rigid = *body.rigid;
    const bool continuous = body.body->DetectionMode() != CollisionDetectionMode::Discrete;
    if (!continuous || !std::isfinite(body.minThickness) || body.minThickness <= 0.0f) {
        rigid.setCcdMotionThreshold(0);
        rigid.setCcdSweptSphereRadius(0);
        return;
    }
    // Sweep once a step moves the body by more than half its thinnest part, with a sphere that fits
    // inside that part.
    rigid.setCcdMotionThreshold(0.5f * body.minThickness);
    rigid.setCcdSweptSphereRadius(0.4f * body.minThickness);
}

void WorldImpl::ApplyGravity(BodyBinding& body)
{
    const bool pulled = body.IsDynamic() && body.body->UseGravity();
    body.rigid->setGravity(pulled ? ToBt(_gravity) : btVector3(0, 0, 0));
}

void WorldImpl::PlaceBodyTriggers(BodyBinding& body)
{
    if (body.triggers.empty()) {
        return;
    }
    const btTransform objectPose = body.ObjectTransform();
    for (ColliderBinding* trigger : body.triggers) {
        trigger->object->setWorldTransform(objectPose * trigger->local);
        _bullet->updateSingleAabb(trigger->object.get());
    }
}

void WorldImpl::RefreshCollider(ColliderBinding& binding)
{
    Unplace(binding);
    Place(binding);
}

void WorldImpl::MaterialChanged(ColliderBinding& binding)
{
    if (binding.object) {
        binding.object->setFriction(binding.collider->Material().friction);
        binding.object->setRestitution(binding.collider->Material().bounciness);
    }
}

void WorldImpl::RefreshPlacement(ColliderBinding& binding)
{
    Collider& collider = *binding.collider;
    BodyBinding* owner = ResolveOwner(collider.gameObject());
    const Transform& t = collider.transform();
    if (owner != binding.body || binding.layer != collider.gameObject().Layer() ||
        !SameGeometry(binding.geometry, collider.ScaledShape(t.LossyScale()))) {
        Unplace(binding);
        binding.body = owner;
        Place(binding);
        return;
    }
    binding.syncedVersion = t.Version();
    if (!binding.body) {
        binding.object->setWorldTransform(WorldPose(collider));
        _bullet->updateSingleAabb(binding.object.get());
        return;
    }
    BodyBinding& body = *binding.body;
    const btTransform local = RelativePose(body, collider);
    if (local == binding.local) {
        return;
    }
    binding.local = local;
    if (binding.triggerIndex >= 0) {
        binding.object->setWorldTransform(body.ObjectTransform() * local);
        _bullet->updateSingleAabb(binding.object.get());
        return;
    }
    body.inner->updateChildTransform(binding.childIndex, local, true);
    body.mass.Remove(binding.mass);
    binding.mass = MassContribution::Of(binding.geometry, local);
    body.mass.Add(binding.mass);
    UpdateBodyMass(body);
}

// --- bodies ---------------------------------------------------------------------------------------

void WorldImpl::AddBody(Rigidbody& rigidbody)
{
    assert(!rigidbody._binding && "AddBody: the body is already in a world");
    GameObject& object = rigidbody.gameObject();
    if (_bodyByObject.contains(&object)) {
        Log::Error("Rigidbody on \"" + object.Path() + "\": the object already has a body; this one is not simulated");
        return;
    }
    auto owned = std::make_unique<BodyBinding>();
    BodyBinding& body = *owned;
    body.world = this;
    body.body = &rigidbody;
    body.index = static_cast<int>(_bodies.size());
    body.minThickness = std::numeric_limits<float>::infinity();
    body.inner = std::make_unique<btCompoundShape>(true);
    body.outer = std::make_unique<btCompoundShape>(true);
    body.outer->addChildShape(btTransform::getIdentity(), body.inner.get());

    btRigidBody::btRigidBodyConstructionInfo info(rigidbody.Mass(), nullptr, body.outer.get(), btVector3(1, 1, 1));
    body.rigid = std::make_unique<btRigidBody>(info);
    btRigidBody& rigid = *body.rigid;
    rigid.setUserPointer(&body);
    rigid.setUserIndex(kBodyObject);
    rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    rigid.setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
    const Transform& t = object.transform();
    rigid.setCenterOfMassTransform(MakeTransform(t.Position(), t.Rotation()));
    body.syncedVersion = t.Version();
    body.lossyScale = t.LossyScale();
    body.layer = object.Layer();

    rigidbody._binding = &body;
    _bodyByObject.emplace(&object, &body);
    _bodies.push_back(std::move(owned));

    ApplyBodySettings(body);
    _bullet->addRigidBody(&rigid, kFilterGroup, kFilterMask);
    if (body.IsDynamic()) {
        rigid.setLinearVelocity(ToBt(rigidbody._velocity) * rigid.getLinearFactor());
        rigid.setAngularVelocity(ToBt(rigidbody._angularVelocity) * rigid.getAngularFactor());
    }

    // Colliders already in the world on this object or below now belong to this body.
    for (Collider* collider : object.GetComponentsInChildren<Collider>(true)) {
        ColliderBinding* binding = collider->_binding;
        if (!binding || binding->world != this || binding->body == &body) {
            continue;
        }
        if (ResolveOwner(collider->gameObject()) != &body) {
            continue;
        }
        Unplace(*binding);
        binding->body = &body;
        Place(*binding);
    }
}

void WorldImpl::RemoveBody(Rigidbody& rigidbody)
{
    BodyBinding* found = rigidbody._binding;
    if (!found || found->world != this) {
        return;
    }
    BodyBinding& body = *found;
    DropJointsOf(body);
    btRigidBody& rigid = *body.rigid;
    rigidbody._velocity = ToGlm(rigid.getLinearVelocity());
    rigidbody._angularVelocity = ToGlm(rigid.getAngularVelocity());
    rigidbody._binding = nullptr;
    _bodyByObject.erase(&rigidbody.gameObject());

    // The whole compound goes at once; its parts are placed again afterwards.
    std::vector<ColliderBinding*> parts(body.children);
    parts.insert(parts.end(), body.triggers.begin(), body.triggers.end());
    for (ColliderBinding* trigger : body.triggers) {
        _bullet->removeCollisionObject(trigger->object.get());
    }
    _bullet->removeRigidBody(&rigid);
    const auto index = static_cast<std::size_t>(body.index);
    std::unique_ptr<BodyBinding> owned = std::move(_bodies[index]);
    std::swap(_bodies[index], _bodies.back());
    if (_bodies[index]) {
        _bodies[index]->index = static_cast<int>(index);
    }
    _bodies.pop_back();
    owned.reset();

    for (ColliderBinding* part : parts) {
        part->object.reset();
        part->shape.reset();
        part->childIndex = -1;
        part->triggerIndex = -1;
        part->remoteIndex = -1;
        part->body = ResolveOwner(part->collider->gameObject());
        Place(*part);
    }
}

void WorldImpl::ApplyBodySettings(BodyBinding& body)
{
    Rigidbody& settings = *body.body;
    btRigidBody& rigid = *body.rigid;
    const bool inWorld = rigid.getBroadphaseHandle() != nullptr;
    const bool kinematic = settings.IsKinematic();
    const bool switching = rigid.isKinematicObject() != kinematic;
    // Bullet keeps its list of moving bodies by what they were when added: switch outside the world.
    if (inWorld && switching) {
        _bullet->removeRigidBody(&rigid);
    }
    int flags = rigid.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    rigid.setCollisionFlags(flags);
    if (kinematic) {
        rigid.setLinearVelocity(btVector3(0, 0, 0));
        rigid.setAngularVelocity(btVector3(0, 0, 0));
        rigid.forceActivationState(DISABLE_DEACTIVATION);
        rigid.setInterpolationWorldTransform(rigid.getWorldTransform());
    } else if (switching || rigid.getActivationState() == DISABLE_DEACTIVATION) {
        rigid.forceActivationState(ACTIVE_TAG);
        rigid.setDeactivationTime(0);
    }

    // Drag per second d keeps e^-d of the speed each second; Bullet's damping is the part lost.
    rigid.setDamping(1.0f - std::exp(-settings.Drag()), 1.0f - std::exp(-settings.AngularDrag()));
    const int c = settings.Constraints();
    using namespace RigidbodyConstraints;
    rigid.setLinearFactor(btVector3((c & FreezePositionX) ? 0 : 1, (c & FreezePositionY) ? 0 : 1, (c & FreezePositionZ) ? 0 : 1));
    rigid.setAngularFactor(btVector3((c & FreezeRotationX) ? 0 : 1, (c & FreezeRotationY) ? 0 : 1, (c & FreezeRotationZ) ? 0 : 1));
    rigid.setLinearVelocity(rigid.getLinearVelocity() * rigid.getLinearFactor());
    rigid.setAngularVelocity(rigid.getAngularVelocity() * rigid.getAngularFactor());
    body.constrained = c != RigidbodyConstraints::None;

    UpdateBodyMass(body);
    if (inWorld && switching) {
        _bullet->addRigidBody(&rigid, kFilterGroup, kFilterMask);
    }
    if (!kinematic) {
        rigid.activate(true);
    }
}

void WorldImpl::BodyMovedByCode(BodyBinding& body)
{
    const Transform& t = body.body->transform();
    btRigidBody& rigid = *body.rigid;
    const glm::vec3 scale = t.LossyScale();
    const bool rescaled = scale != body.lossyScale;
    body.lossyScale = scale;
    const btTransform centerPose = MakeTransform(t.Position(), t.Rotation()) * body.principal;
    if (body.IsDynamic()) {
        rigid.setCenterOfMassTransform(centerPose);
        rigid.activate(true);
    } else {
        // A transform move of a kinematic body is a teleport; MovePosition is the pushing move.
        rigid.setWorldTransform(centerPose);
        rigid.setInterpolationWorldTransform(centerPose);
    }
    _bullet->updateSingleAabb(&rigid);
    PlaceBodyTriggers(body);
    // A new scale changes every part; otherwise only parts on descendants may have moved too.
    if (rescaled) {
        _refreshQueue.insert(_refreshQueue.end(), body.children.begin(), body.children.end());
        _refreshQueue.insert(_refreshQueue.end(), body.triggers.begin(), body.triggers.end());
    } else {
        _refreshQueue.insert(_refreshQueue.end(), body.remote.begin(), body.remote.end());
    }
}

void WorldImpl::SetGravity(const glm::vec3& gravity)
{
    _gravity = gravity;
    _bullet->setGravity(ToBt(gravity));
    for (auto& body : _bodies) {
        ApplyGravity(*body);
        if (body->IsDynamic()) {
            body->rigid->activate(true);
        }
    }
}

void WorldImpl::SetLayers(const LayerCollisionMatrix& layers)
{
    if (layers == _layers) {
        return;
    }
    _layers = layers;
    btCollisionObjectArray& objects = _bullet->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        _bullet->refreshBroadphaseProxy(objects[i]);
    }
}

// --- the step -------------------------------------------------------------------------------------

void WorldImpl::SyncTransforms()
{
    _refreshQueue.clear();
    for (auto& owned : _bodies) {
        BodyBinding& body = *owned;
        const GameObject& object = body.body->gameObject();
        const std::uint64_t version = object.transform().Version();
        if (version != body.syncedVersion) {
            body.syncedVersion = version;
            BodyMovedByCode(body);
        }
        if (object.Layer() != body.layer) {
            body.layer = object.Layer();
            for (ColliderBinding* part : body.children) {
                if (part->remoteIndex < 0) {
                    _refreshQueue.push_back(part);
                }
            }
            for (ColliderBinding* trigger : body.triggers) {
                if (trigger->remoteIndex < 0) {
                    _refreshQueue.push_back(trigger);
                }
            }
        }
        btRigidBody& rigid = *body.rigid;
        if (body.hasTargetPosition || body.hasTargetRotation) {
            const btTransform current = body.ObjectTransform();
            const glm::vec3 position = body.hasTargetPosition ? body.targetPosition : ToGlm(current.getOrigin());
            const glm::quat rotation = body.hasTargetRotation ? body.targetRotation : ToGlm(current.getRotation());
            const btTransform centerPose = MakeTransform(position, rotation) * body.principal;
            if (body.IsDynamic()) {
                rigid.setCenterOfMassTransform(centerPose);
                rigid.activate(true);
            } else {
                // Bullet derives the kinematic velocity that pushes others from this move.
                rigid.setWorldTransform(centerPose);
            }
            body.hasTargetPosition = false;
            body.hasTargetRotation = false;
            body.movedThisStep = true;
        }
        // Parts on descendants: moved by code if their version passed both their own last sync and
        // the body's last write (which moves every descendant's version too).
        const std::uint64_t bodyVersion = body.syncedVersion;
        for (ColliderBinding* part : body.remote) {
            const GameObject& partObject = part->collider->gameObject();
            if (partObject.transform().Version() > std::max(part->syncedVersion, bodyVersion) ||
                partObject.Layer() != part->layer) {
                _refreshQueue.push_back(part);
            }
        }
        if (body.constrained) {
            KeepFrozenAxes(rigid);
        }
        body.preStepVelocity = rigid.getLinearVelocity();
        body.preStepAngular = rigid.getAngularVelocity();
        body.preStepCenter = rigid.getCenterOfMassPosition();
        body.activeBeforeStep = rigid.isActive();
    }
    // Statics, a group of siblings at a time: a group is read only when its parent, the parent's
    // ancestors or one of the siblings changed since it was last read. Colliders on one object sit
    // next to each other most of the time, so the object's version is read once for the run.
    for (auto& owned : _staticGroups) {
        StaticGroup& group = *owned;
        const Transform* parent = group.members.front()->collider->transform().Parent();
        if (parent == group.parent) {
            const std::uint64_t changed =
                parent ? std::max(parent->Version(), parent->ChildrenVersion()) : Transform::RootsVersion();
            if (changed <= group.readAt) {
                continue;
            }
        }
        group.readAt = Transform::LatestVersion();
        const GameObject* lastObject = nullptr;
        std::uint64_t lastVersion = 0;
        int lastLayer = 0;
        bool lastMovedAway = false;
        for (ColliderBinding* binding : group.members) {
            const GameObject& object = binding->collider->gameObject();
            if (&object != lastObject) {
                lastObject = &object;
                lastVersion = object.transform().Version();
                lastLayer = object.Layer();
                lastMovedAway = object.transform().Parent() != group.parent;
            }
            if (lastMovedAway) {
                _regroupQueue.push_back(binding);
            }
            if (lastVersion != binding->syncedVersion || lastLayer != binding->layer) {
                _refreshQueue.push_back(binding);
            }
        }
    }
    // Moving a static to the group of its new parent changes the group lists; the walk is done.
    for (ColliderBinding* binding : _regroupQueue) {
        LeaveStaticGroup(*binding);
        JoinStaticGroup(*binding);
    }
    _regroupQueue.clear();
    // Refreshing may move colliders between lists; the walks above are done.
    for (std::size_t i = 0; i < _refreshQueue.size(); ++i) {
        RefreshPlacement(*_refreshQueue[i]);
    }
    _refreshQueue.clear();
}

void WorldImpl::Step(double seconds)
{
    if (!(seconds > 0.0) || !std::isfinite(seconds)) {
        return;
    }
    SyncTransforms();
    BuildJoints();
    _bullet->stepSimulation(static_cast<btScalar>(seconds), 0, static_cast<btScalar>(seconds));
    RebalanceResting();
    WriteBack();
    FindContacts();
}

void WorldImpl::RebalanceResting()
{
    // The step has just moved the leaves that came to rest into this set.
    btDbvt& resting = _broadphase.m_sets[1];
    const int leaves = resting.m_leaves;
    if (leaves < _restingLeavesAtRebuild) {
        _restingLeavesAtRebuild = leaves;
    }
    if (leaves - _restingLeavesAtRebuild >= std::max(16, _restingLeavesAtRebuild / 8)) {
        // Split top down to groups of three: O(n log n), where Bullet's bottom-up groups are cubic.
        // Three is the least it takes: a pair of leaves with one centre cannot be split by
        // position, and with a smaller group it would be split into itself until the stack ran out.
        resting.optimizeTopDown(3);
        _restingLeavesAtRebuild = leaves;
    }
}

void WorldImpl::WriteBack()
{
    for (auto& owned : _bodies) {
        BodyBinding& body = *owned;
        btRigidBody& rigid = *body.rigid;
        const bool simulated = body.IsDynamic() && (body.activeBeforeStep || rigid.isActive());
        if (!simulated && !body.movedThisStep) {
            continue;
        }
        if (simulated) {
            if (body.constrained) {
                KeepFrozenAxes(rigid);
            }
            if (rigid.getCollisionShape() == body.outer.get() && rigid.getCcdMotionThreshold() > 0) {
                SweepCompound(body);
            }
        }
        body.movedThisStep = false;
        const btTransform pose = body.ObjectTransform();
        Transform& t = body.body->transform();
        t.SetPositionAndRotation(ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
        // Our own write is not a move by code.
        body.syncedVersion = t.Version();
        PlaceBodyTriggers(body);
    }
}

} // namespace engine::physics_internal
