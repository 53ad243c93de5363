#pragma once

#include <glm/vec3.hpp>

#include "engine/render/ColorSpace.h"

namespace engine {

/// Process-wide settings of the renderer.
class RenderSettings {
public:
    /// The light every lit surface gets whatever its orientation (gamma-space colour).
    static glm::vec3 AmbientLight();
    static void SetAmbientLight(const glm::vec3& color);

    /// The colour space the project renders in (Gamma unless set). See Renderer for what each
    /// one does to the screen and to render textures.
    static ColorSpace ActiveColorSpace();
    static void SetColorSpace(ColorSpace space);
};

} // namespace engine
