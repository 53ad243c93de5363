#pragma once

#include <cmath>
#include <cstdint>

#include <glm/vec3.hpp>

// What the drawer's two source files (the pointer handling and the mesh building) share.
namespace PEL::Presenter::DrawMeshMath {

/// The layer of a drawn stroke (project content names it; the drawer only uses this number).
inline constexpr int kDrawnObjectLayer = 3;

/// |a - b| squared in single precision, summed as ((dx² + dy²) + dz²).
inline float SquaredDistance(const glm::vec3& a, const glm::vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return (dx * dx + dy * dy) + dz * dz;
}

/// |a - b| in single precision, the same sum under the root.
inline float Distance(const glm::vec3& a, const glm::vec3& b) { return std::sqrt(SquaredDistance(a, b)); }

} // namespace PEL::Presenter::DrawMeshMath
