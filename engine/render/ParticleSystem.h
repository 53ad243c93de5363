#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Material;
class Mesh;

/// A burst of particles from its object: each particle is a small child object with a shared
/// mesh and a material of its own, thrown out in a cone around `direction`, slowed by `drag`,
/// pulled by `gravity`, growing from `startSize` to `endSize` and fading from `startColor` to
/// `endColor` over its lifetime. Particles are born over the first `emitDuration` seconds, from
/// the first frame after creation on (so the object may be placed after it is made).
/// Scaled game time, advanced in the every-frame phase (nothing moves at time scale 0).
///
/// With `destroyWhenDone` (the default) the effect removes its own object once the last particle
/// has died, so a one-shot effect costs nothing after it has played. The random numbers come from
/// `seed`, so a replay shows the same effect every time.
class ParticleSystem final : public Component {
public:
    struct Settings {
        int count = 12;
        /// Seconds over which the particles are born (0: all at once).
        float emitDuration = 0.1f;
        float minLifetime = 0.6f;
        float maxLifetime = 1.1f;
        /// Initial speed range, world units a second.
        float minSpeed = 1.0f;
        float maxSpeed = 2.5f;
        /// Main direction of the throw (normalised when used) and the cone's half angle in degrees.
        glm::vec3 direction{0.0f, 1.0f, 0.0f};
        float spreadAngle = 35.0f;
        /// Radius of the sphere around the object in which particles are born.
        float spawnRadius = 0.15f;
        glm::vec3 gravity{0.0f, 0.8f, 0.0f};
        /// Fraction of the speed lost per second.
        float drag = 1.5f;
        float startSize = 0.25f;
        float endSize = 0.8f;
        glm::vec4 startColor{0.45f, 0.42f, 0.40f, 0.85f};
        glm::vec4 endColor{0.70f, 0.68f, 0.66f, 0.0f};
        /// The particle's shape (default: a sphere of diameter 1, scaled by its size).
        std::shared_ptr<Mesh> mesh;
        bool lit = true;
        std::uint32_t seed = 1;
        bool destroyWhenDone = true;
    };

    ParticleSystem() = default;
    explicit ParticleSystem(Settings settings) : _settings(std::move(settings)) {}

    const Settings& GetSettings() const { return _settings; }
    /// Particles alive now.
    int AliveCount() const;
    /// Particles born so far.
    int EmittedCount() const { return _emitted; }
    /// Every particle was born and has died.
    bool IsDone() const;

    /// Checks the settings (counts and times not negative, sizes finite) and starts the clock.
    void OnCreate() override;
    /// Births, motion, size and colour of this frame; the self-removal once done.
    void OnUpdate() override;
    void DumpState(nlohmann::json& out) const override;

private:
    struct Particle {
        Handle<GameObject> object;
        std::shared_ptr<Material> material;
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float lifetime = 1.0f;
        bool alive = false;
    };

    void Emit();
    void Advance(Particle& particle, float dt);

    Settings _settings;
    std::vector<Particle> _particles;
    std::mt19937 _random;
    float _time = 0.0f;
    int _emitted = 0;
    bool _removing = false;
};

} // namespace engine
