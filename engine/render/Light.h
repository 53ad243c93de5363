#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace engine {

/// A directional light: its rays travel along its object's forward axis (+z rotated by the
/// transform). The renderer uses the first active and enabled light of the loaded scenes.
class Light : public Component {
public:
    glm::vec3 color{1.0f};
    float intensity = 1.0f;

    /// The direction the light travels, in world space (unit length).
    glm::vec3 Direction() const;
    /// The light the renderer uses this frame, or nullptr (lit surfaces then get ambient only).
    static Light* Active();
};

} // namespace engine
