/*
 * Measures a scaled solid, with the kind deciding which of the shape's fields count: a box reads
 * only its size, a sphere its radius, a capsule its radius, height and direction.
 */
#include "engine/physics/ColliderShape.h"

#include <algorithm>

#include <glm/gtc/constants.hpp>

namespace engine {

glm::vec3 ColliderShape::HalfExtents() const
{
    switch (kind) {
    case ColliderKind::Box:
        return 0.5f * glm::abs(size);
    case ColliderKind::Sphere:
        return glm::vec3(radius);
    case ColliderKind::Capsule: {
        glm::vec3 half(radius);
        // The clamp keeps the index inside the vector. Radius 0.5, height 2 and direction 1 give
        // (0.5, 1, 0.5).
        half[std::clamp(direction, 0, 2)] = 0.5f * std::max(height, 2.0f * radius);
        return half;
    }
    }
    return glm::vec3(0.0f);
}

float ColliderShape::Volume() const
{
    const float pi = glm::pi<float>();
    switch (kind) {
    case ColliderKind::Box:
        return std::abs(size.x * size.y * size.z);
    case ColliderKind::Sphere:
        return 4.0f / 3.0f * pi * radius * radius * radius;
    case ColliderKind::Capsule: {
        // The caps together make one full sphere, so only the height between them is cylinder:
        // height 2 and radius 0.5 leave 1.
        const float cylinder = std::max(height - 2.0f * radius, 0.0f);
        return pi * radius * radius * cylinder + 4.0f / 3.0f * pi * radius * radius * radius;
    }
    }
    return 0.0f;
}

float ColliderShape::Thickness() const
{
    if (kind == ColliderKind::Box) {
        const glm::vec3 s = glm::abs(size);
        return std::min({s.x, s.y, s.z});
    }
    return 2.0f * radius;
}

} // namespace engine
