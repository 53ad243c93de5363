#pragma once

#include <glm/glm.hpp>

namespace engine {

/// The kind of solid a collider stands for once its scale is applied.
enum class ColliderKind { Box, Sphere, Capsule };

/// A collider's solid in world units (its transform's scale applied), centred on the collider's
/// centre and oriented like its object.
struct ColliderShape {
    ColliderKind kind = ColliderKind::Box;
    /// Box: full edge lengths.
    glm::vec3 size{1.0f};
    /// Sphere and capsule: radius.
    float radius = 0.5f;
    /// Capsule: overall height along `direction`, both caps included (at least 2 * radius).
    float height = 0.0f;
    /// Capsule: axis 0 = x, 1 = y, 2 = z.
    int direction = 1;

    /// Half the extent of the solid along each local axis.
    glm::vec3 HalfExtents() const;
    /// Volume, used to weigh the parts of a compound body.
    float Volume() const;
    /// The smallest full extent (thickness) of the solid.
    float Thickness() const;
};

/// An axis-aligned box in world space.
struct ColliderBounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 Center() const { return 0.5f * (min + max); }
    glm::vec3 Size() const { return max - min; }
    bool Contains(const glm::vec3& p) const
    {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
};

} // namespace engine
