#pragma once

#include <glm/vec3.hpp>

namespace engine {

/// Process-wide lighting settings of the renderer.
class RenderSettings {
public:
    /// The light every lit surface gets whatever its orientation (gamma-space colour).
    static glm::vec3 AmbientLight();
    static void SetAmbientLight(const glm::vec3& color);
};

} // namespace engine
