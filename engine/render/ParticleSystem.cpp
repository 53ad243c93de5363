/*
 * Simulates a seeded burst of particles, each shown by a child object. OnCreate must run first: it
 * checks the settings, fills in the mesh, normalises the direction and seeds the generator. Each
 * OnUpdate then emits the births that are due, advances the living particles and, once all have
 * died, may destroy the owning object. Position and velocity live in the Particle records and are
 * copied to the objects, not read back. Dead records stay in the list, marked not alive.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {
namespace {

bool Finite(float value) { return std::isfinite(value); }

/// A unit vector within `angleDegrees` of `axis`, evenly over the cap of the sphere.
glm::vec3 InCone(const glm::vec3& axis, float angleDegrees, std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Equal steps in the cosine cover equal areas of a sphere, so the cosine is drawn evenly, not
    // the angle. At 60 degrees it runs from 1 down to 0.5; at 180 it reaches -1, the whole sphere.
    const float cosMax = std::cos(glm::radians(std::clamp(angleDegrees, 0.0f, 180.0f)));
    const float cosTheta = 1.0f - unit(random) * (1.0f - cosMax);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = unit(random) * glm::two_pi<float>();
    // A frame around the axis.
    const glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    // The helper changes to x when the axis is close to y, since the cross product of parallel
    // vectors is zero and cannot be normalised. The axis itself must be a unit vector.
    const glm::vec3 u = glm::normalize(glm::cross(helper, axis));
    const glm::vec3 v = glm::cross(axis, u);
    return cosTheta * axis + sinTheta * (std::cos(phi) * u + std::sin(phi) * v);
}

} // namespace

int ParticleSystem::AliveCount() const
{
    return static_cast<int>(std::count_if(_particles.begin(), _particles.end(), [](const Particle& p) { return p.alive; }));
}

// With a count of 0 this is true before anything is born.
bool ParticleSystem::IsDone() const { return _emitted >= _settings.count && AliveCount() == 0; }

void ParticleSystem::OnCreate()
{
    Settings& s = _settings;
    const bool bad = s.count < 0 || !Finite(s.emitDuration) || s.emitDuration < 0.0f || !Finite(s.minLifetime) ||
                     !Finite(s.maxLifetime) || s.minLifetime <= 0.0f || s.maxLifetime < s.minLifetime ||
                     !Finite(s.minSpeed) || !Finite(s.maxSpeed) || s.maxSpeed < s.minSpeed || !Finite(s.startSize) ||
                     !Finite(s.endSize) || !Finite(s.drag) || s.drag < 0.0f;
    if (bad) {
        Log::Error("ParticleSystem on \"" + gameObject().Path() +
                   "\": counts and times must be finite and not negative, and each maximum at least its "
                   "minimum; the effect plays nothing");
        // Must precede the reserve below, where a negative count would convert to a huge size.
        // With destroyWhenDone set, the object is then removed on the first update in which time
        // moves.
        s.count = 0;
    }
    if (!s.mesh) {
        s.mesh = CreatePrimitiveMesh(PrimitiveType::Sphere);
    }
    const float length = glm::length(s.direction);
    s.direction = Finite(length) && length > 1e-6f ? s.direction / length : glm::vec3(0.0f, 1.0f, 0.0f);
    _random.seed(s.seed);
    _particles.reserve(static_cast<std::size_t>(s.count));
}

void ParticleSystem::Emit()
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Particle particle;
    // The random draws share one generator, so adding or removing one here changes the later
    // particles of the same seed.
    particle.lifetime = _settings.minLifetime + unit(_random) * (_settings.maxLifetime - _settings.minLifetime);
    const float speed = _settings.minSpeed + unit(_random) * (_settings.maxSpeed - _settings.minSpeed);
    particle.velocity = speed * InCone(_settings.direction, _settings.spreadAngle, _random);
    // A 180 degree cone gives any direction. The distance is drawn evenly along the radius, so
    // births crowd towards the centre.
    const glm::vec3 offset = _settings.spawnRadius * unit(_random) * InCone(_settings.direction, 180.0f, _random);
    particle.position = transform().Position() + offset;
    particle.alive = true;

    GameObject& object = gameObject().GetScene().CreateObject("Particle" + std::to_string(_emitted), &transform());
    object.SetLayer(gameObject().Layer());
    object.transform().SetPosition(particle.position);
    object.transform().SetLocalScale(glm::vec3(_settings.startSize));
    // One material per particle, because Advance writes its own fade colour into it.
    particle.material = Material::Create(_settings.startColor, _settings.lit);
    particle.material->transparent = true;
    object.AddComponent<MeshFilter>(_settings.mesh);
    object.AddComponent<MeshRenderer>(particle.material);
    particle.object = Handle<GameObject>(object);
    _particles.push_back(std::move(particle));
    ++_emitted;
}

void ParticleSystem::Advance(Particle& particle, float dt)
{
    particle.age += dt;
    GameObject* object = particle.object.Get();
    // An object destroyed from elsewhere also ends its particle, so the code below can rely on the
    // pointer.
    if (particle.age >= particle.lifetime || !object) {
        particle.alive = false;
        if (object) {
            Destroy(*object);
        }
        return;
    }
    particle.velocity += _settings.gravity * dt;
    // With drag 1.5 and dt 0.1 the factor is 0.85. The clamp matters on long frames: at dt 1 it
    // would be -0.5 and throw the particle backwards.
    particle.velocity *= std::max(0.0f, 1.0f - _settings.drag * dt);
    particle.position += particle.velocity * dt;
    // Stays below 1, as older particles returned above, and OnCreate accepts only lifetimes above
    // 0.
    const float t = particle.age / particle.lifetime;
    object->transform().SetPosition(particle.position);
    object->transform().SetLocalScale(glm::vec3(_settings.startSize + (_settings.endSize - _settings.startSize) * t));
    particle.material->color = _settings.startColor + (_settings.endColor - _settings.startColor) * t;
}

void ParticleSystem::OnUpdate()
{
    if (_removing) {
        return;
    }
    const float dt = static_cast<float>(Engine::Current().GetClock().deltaTime);
    // Returning before the births means nothing appears while time stands still.
    if (dt <= 0.0f) {
        return;
    }
    _time += dt;
    // Births start on the first frame, so the effect appears where it was placed after creation.
    const int due = _settings.emitDuration <= 0.0f
                        ? _settings.count
                        : std::min(_settings.count,
                                   static_cast<int>(std::ceil(_settings.count * _time / _settings.emitDuration)));
    // Rounding up gives a birth on the first moving frame: 12 particles over 0.1 s at time 0.016
    // make 1.92, so 2 are due. A long frame catches up in one go, capped at the count.
    while (_emitted < due) {
        Emit();
    }
    // Particles born just above also advance by the full dt.
    for (Particle& particle : _particles) {
        if (particle.alive) {
            Advance(particle, dt);
        }
    }
    if (IsDone() && _settings.destroyWhenDone) {
        // Keeps later updates from requesting the removal again.
        _removing = true;
        Destroy(gameObject());
    }
}

void ParticleSystem::DumpState(nlohmann::json& out) const
{
    // Shows 0 when OnCreate rejected the settings.
    out["count"] = _settings.count;
    out["emitted"] = _emitted;
    out["alive"] = AliveCount();
    out["time"] = _time;
    out["seed"] = _settings.seed;
    out["destroyWhenDone"] = _settings.destroyWhenDone;
}

} // namespace engine
