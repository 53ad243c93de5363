/*
 * Forwards the public physics calls to a WorldImpl that this object owns, and adds a finiteness
 * check on gravity, a copy-edit-store of the layer table and the choice between one ray hit and a
 * list of them. The engine refers to the world by pointer, so destruction first withdraws that
 * pointer and then drops the implementation.
 */
#include "engine/physics/PhysicsWorld.h"

#include <cmath>

#include "engine/loop/Engine.h"
#include "engine/physics/internal/WorldImpl.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {
bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<physics_internal::WorldImpl>(*this)) {}

PhysicsWorld::~PhysicsWorld()
{
    // The frame loop must not step a world that is gone.
    if (Engine* engine = Engine::TryCurrent(); engine && engine->Physics() == this) {
        engine->SetPhysics(nullptr);
    }
    // Comes after the engine has let go, so the engine never points at a world whose
    // implementation is gone.
    _impl.reset();
}

PhysicsWorld* PhysicsWorld::Current()
{
    // The implementation tracks which world is current; Owner leads back to the public object
    // around it.
    physics_internal::WorldImpl* impl = physics_internal::WorldImpl::Current();
    return impl ? &impl->Owner() : nullptr;
}

void PhysicsWorld::Step(double seconds) { _impl->Step(seconds); }
void PhysicsWorld::DispatchContacts() { _impl->DispatchContacts(); }

glm::vec3 PhysicsWorld::Gravity() const { return _impl->Gravity(); }

void PhysicsWorld::SetGravity(const glm::vec3& gravity)
{
    if (!IsFinite(gravity)) {
        Log::Error("PhysicsWorld::SetGravity: gravity must be finite; it stays as it was");
        return;
    }
    _impl->SetGravity(gravity);
}

const LayerCollisionMatrix& PhysicsWorld::Layers() const { return _impl->Layers(); }
void PhysicsWorld::SetLayers(const LayerCollisionMatrix& layers) { _impl->SetLayers(layers); }

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide)
{
    // Edits a copy because Layers() gives read-only access, then stores the whole table the way a
    // full replacement does. With a layer outside 0..31 the stored table equals the old one.
    LayerCollisionMatrix layers = _impl->Layers();
    layers.SetCollides(a, b, collide);
    _impl->SetLayers(layers);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                std::uint32_t layerMask, bool hitTriggers) const
{
    // The null argument is the list for RaycastAll; without a list only the returned hit matters.
    return _impl->Raycast(origin, direction, maxDistance, layerMask, hitTriggers, nullptr);
}

std::optional<RaycastHit> PhysicsWorld::RaycastIgnoring(const glm::vec3& origin, const glm::vec3& direction,
                                                        float maxDistance, std::uint32_t layerMask, bool hitTriggers,
                                                        const GameObject* ignored) const
{
    return _impl->Raycast(origin, direction, maxDistance, layerMask, hitTriggers, nullptr, ignored);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, std::uint32_t layerMask, bool hitTriggers) const
{
    // Raycast fills this list, so its own return value is dropped.
    std::vector<RaycastHit> hits;
    (void)_impl->Raycast(origin, direction, maxDistance, layerMask, hitTriggers, &hits);
    return hits;
}

void PhysicsWorld::SyncTransforms() { _impl->SyncTransforms(); }
std::size_t PhysicsWorld::BodyCount() const { return _impl->BodyCount(); }
std::size_t PhysicsWorld::ColliderCount() const { return _impl->ColliderCount(); }
std::size_t PhysicsWorld::JointCount() const { return _impl->JointCount(); }

} // namespace engine
