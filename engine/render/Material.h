#pragma once

#include <memory>
#include <string>

#include <glm/vec4.hpp>

#include "engine/render/Texture.h"

namespace engine {

/// How a mesh is coloured: a colour (straight alpha) times an optional texture, lit by the
/// scene's directional light (Lambert plus the ambient colour of RenderSettings) unless unlit.
/// Transparent materials are alpha-blended after every opaque draw, back to front, without writing
/// depth. Colours are gamma-space values, used as they are (the renderer works in gamma space).
class Material {
public:
    Material() = default;
    explicit Material(glm::vec4 color, bool lit = true) : color(color), lit(lit) {}

    std::string name;
    glm::vec4 color{1.0f};
    /// Multiplies the colour; nullptr: plain colour.
    std::shared_ptr<Texture> texture;
    /// False: the colour as it is, whatever the light.
    bool lit = true;
    /// Blended by alpha and drawn after the opaque meshes, back to front.
    bool transparent = false;
    /// Drawn from both sides (no face culling; lit from the side seen).
    bool doubleSided = false;

    static std::shared_ptr<Material> Create(glm::vec4 color, bool lit = true)
    {
        return std::make_shared<Material>(color, lit);
    }
};

} // namespace engine
