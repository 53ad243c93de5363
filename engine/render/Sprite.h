#pragma once

#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Texture.h"

namespace engine {

/// A rectangle of a texture with a pivot, drawn by sprite renderers (world) and UI images (screen).
struct Sprite {
    std::shared_ptr<Texture> texture;
    /// The rectangle in texture pixels: x, y (from the bottom left), width, height.
    glm::vec4 rect{0.0f};
    /// Pivot in the rectangle, (0,0) bottom left to (1,1) top right.
    glm::vec2 pivot{0.5f};
    float pixelsPerUnit = 100.0f;

    /// A sprite covering the whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, glm::vec2 pivot = glm::vec2(0.5f),
                                          float pixelsPerUnit = 100.0f)
    {
        auto sprite = std::make_shared<Sprite>();
        sprite->rect = {0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
        sprite->texture = std::move(texture);
        sprite->pivot = pivot;
        sprite->pixelsPerUnit = pixelsPerUnit;
        return sprite;
    }
};

} // namespace engine
