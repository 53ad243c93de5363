#pragma once

#include <array>
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Bounds.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"

namespace engine {

/// Draws a sprite as a quad in the object's xy plane (size: the sprite's rectangle divided by its
/// pixels per unit, placed by its pivot), tinted by a colour, alpha-blended, seen from both sides.
/// Sprites are drawn with the transparent draws of a camera: lower sorting orders first, then back
/// to front.
class SpriteRenderer : public Component {
public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(std::shared_ptr<Sprite> sprite) : sprite(std::move(sprite)) {}

    std::shared_ptr<Sprite> sprite;
    glm::vec4 color{1.0f};
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;

    /// The four corners in world space (bottom left, bottom right, top right, top left of the
    /// sprite) and their uvs; false without a sprite or texture.
    bool WorldQuad(std::array<glm::vec3, 4>& corners, std::array<glm::vec2, 4>& uvs) const;
    Bounds WorldBounds() const;
};

} // namespace engine
