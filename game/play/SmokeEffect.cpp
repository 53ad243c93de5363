#include "game/play/SmokeEffect.h"

#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace PEL::Presenter {

engine::GameObject& CreateSmokeEffect(engine::Scene& scene)
{
    engine::GameObject& object = scene.CreateObject("SmokeEffect");
    // Hot smoke: thrown up fast and still rising, so that it clears the lava, which may itself be
    // rising at a few units a second when the character goes in.
    engine::ParticleSystem::Settings settings;
    settings.count = 14;
    settings.emitDuration = 0.15f;
    settings.minLifetime = 0.7f;
    settings.maxLifetime = 1.2f;
    settings.minSpeed = 2.5f;
    settings.maxSpeed = 4.5f;
    settings.direction = {0.0f, 1.0f, 0.0f};
    settings.spreadAngle = 30.0f;
    settings.spawnRadius = 0.2f;
    settings.gravity = {0.0f, 4.0f, 0.0f};
    settings.drag = 0.8f;
    settings.startSize = 0.45f;
    settings.endSize = 1.6f;
    settings.startColor = {0.38f, 0.34f, 0.32f, 0.9f};
    settings.endColor = {0.75f, 0.72f, 0.70f, 0.0f};
    object.AddComponent<engine::ParticleSystem>(settings);
    return object;
}

} // namespace PEL::Presenter
