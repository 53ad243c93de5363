/*
 * Turns a light's transform into a unit direction and picks the light in use by searching the
 * loaded scenes on each call, so a change of state counts at once.
 */
#include "engine/render/Light.h"

#include <glm/geometric.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace engine {

glm::vec3 Light::Direction() const
{
    const glm::vec3 forward = transform().Forward();
    const float length = glm::length(forward);
    // A zero-length forward cannot be normalised, so +z stands in.
    return length > 0.0f ? forward / length : glm::vec3(0.0f, 0.0f, 1.0f);
}

Light* Light::Active()
{
    SceneManager* scenes = SceneManager::Current();
    if (!scenes) {
        return nullptr;
    }
    for (Light* light : scenes->FindAll<Light>()) {
        if (light->IsActiveAndEnabled()) {
            return light;
        }
    }
    return nullptr;
}

} // namespace engine
