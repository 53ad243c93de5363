#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/scene/PrimitiveType.h"

namespace engine {

class GameObject;
class Material;
class Scene;

/// Creates a primitive object: its mesh, a mesh renderer with `material` and its collider, at a
/// world position (under `parent` if given, keeping that world position).
GameObject& CreatePrimitive(Scene& scene, PrimitiveType type, const std::string& name,
                            std::shared_ptr<Material> material, const glm::vec3& position = glm::vec3(0.0f),
                            GameObject* parent = nullptr);

} // namespace engine
