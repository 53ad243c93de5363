#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

namespace engine {

class SceneManager;
class GameObject;

/// Writes the loaded scenes for --dump: every scene (load order) with every object (path, name,
/// tag, layer, active flags, world position, rotation as quaternion and Euler degrees, lossy scale)
/// and each component's type and DumpState. Floats keep round-trip precision.
nlohmann::json DumpScenes(const SceneManager& scenes);
nlohmann::json DumpObject(const GameObject& object);

/// A vector as a JSON array.
nlohmann::json ToJson(const glm::vec2& v);
nlohmann::json ToJson(const glm::vec3& v);
nlohmann::json ToJson(const glm::vec4& v);
nlohmann::json ToJson(const glm::quat& q);

} // namespace engine
