#pragma once

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace engine {

/// An axis-aligned box: centre and half sizes. A default box is empty-sized at the origin.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};

    static Bounds FromMinMax(const glm::vec3& min, const glm::vec3& max)
    {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }
    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
    glm::vec3 Size() const { return extents * 2.0f; }

    /// Grows the box to hold `point`.
    void Encapsulate(const glm::vec3& point) { *this = FromMinMax(glm::min(Min(), point), glm::max(Max(), point)); }
    bool Contains(const glm::vec3& point) const
    {
        const glm::vec3 d = glm::abs(point - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }

    /// The axis-aligned box around this box placed by `matrix` (an affine transform).
    Bounds Transformed(const glm::mat4& matrix) const
    {
        const glm::vec3 c = glm::vec3(matrix * glm::vec4(center, 1.0f));
        glm::vec3 e{0.0f};
        for (int column = 0; column < 3; ++column) {
            const glm::vec3 axis = glm::vec3(matrix[column]) * extents[column];
            e += glm::abs(axis);
        }
        return {c, e};
    }
};

} // namespace engine
