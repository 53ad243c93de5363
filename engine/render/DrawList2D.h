#pragma once

#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Texture.h"

namespace engine {

/// One textured, coloured rectangle of the 2D overlay, in pixels of the drawable area (origin at
/// the bottom left). The colour multiplies the texture (straight alpha). Text arrives as glyph
/// quads on a glyph-atlas texture.
struct Quad2D {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{1.0f};
    glm::vec4 color{1.0f};
    /// nullptr draws a solid colour.
    const Texture* texture = nullptr;
};

/// The 2D overlay of a frame (the UI), drawn after every camera, in order (later on top).
struct DrawList2D {
    std::vector<Quad2D> quads;
    void Clear() { quads.clear(); }
};

} // namespace engine
