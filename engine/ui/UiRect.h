#pragma once

#include <glm/vec2.hpp>

namespace engine {

/// An axis-aligned rectangle; in drawable pixels (origin bottom left) unless said otherwise.
struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    /// True for a point inside or on the edge of a rectangle of non-zero area.
    bool Contains(glm::vec2 point) const
    {
        return Width() > 0.0f && Height() > 0.0f && point.x >= min.x && point.x <= max.x && point.y >= min.y &&
               point.y <= max.y;
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

} // namespace engine
