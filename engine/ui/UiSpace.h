#pragma once

#include <glm/vec2.hpp>

#include "engine/ui/UiRect.h"

namespace engine {

class Canvas;

/// Where a UI element lies once laid out: its rectangle in drawable pixels and how many pixels one
/// reference pixel covers there (the canvas scale times the scales of the transforms on the way).
struct UiSpace {
    UiRect rect;
    /// Pixels per reference pixel, per axis, including every transform scale down to the element.
    glm::vec2 pixelScale{1.0f};
    /// The canvas scale alone (what text is rasterised at, so scale tweens do not re-rasterise).
    float canvasScale = 1.0f;
    /// The root canvas the element belongs to (nullptr outside any canvas).
    const Canvas* canvas = nullptr;

    /// The rectangle's size in reference pixels (0 on an axis whose scale is 0).
    glm::vec2 ReferenceSize() const
    {
        return {pixelScale.x != 0.0f ? rect.Width() / pixelScale.x : 0.0f,
                pixelScale.y != 0.0f ? rect.Height() / pixelScale.y : 0.0f};
    }
    /// A drawable-pixel point in reference pixels from the rectangle's bottom-left corner.
    glm::vec2 ToLocal(glm::vec2 screenPoint) const
    {
        const glm::vec2 d = screenPoint - rect.min;
        return {pixelScale.x != 0.0f ? d.x / pixelScale.x : 0.0f, pixelScale.y != 0.0f ? d.y / pixelScale.y : 0.0f};
    }
    /// A point in reference pixels from the rectangle's bottom-left corner, in drawable pixels.
    glm::vec2 ToScreen(glm::vec2 local) const { return rect.min + local * pixelScale; }
};

} // namespace engine
