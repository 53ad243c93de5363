#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

class Collider;
class Rigidbody;

/// Every layer but layer 2 (the "ignore ray casts" layer): the default mask of ray casts.
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(std::uint32_t{1} << 2);
/// Every layer.
inline constexpr std::uint32_t kAllLayers = ~std::uint32_t{0};

/// Where a ray met a collider. The pointers stay valid until the end of the frame.
struct RaycastHit {
    glm::vec3 point{0.0f};
    /// Unit world normal of the surface that was hit.
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    /// Distance from the ray's origin to the point.
    float distance = 0.0f;
    Collider* collider = nullptr;
    /// The collider's rigid body, or nullptr for a static collider.
    Rigidbody* rigidbody = nullptr;
};

} // namespace engine
