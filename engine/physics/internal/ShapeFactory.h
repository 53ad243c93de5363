#pragma once

#include <memory>

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include "engine/physics/ColliderShape.h"

namespace engine::physics_internal {

/// The Bullet solid for a collider's scaled shape; tiny or degenerate dimensions are raised to a
/// small minimum so Bullet always gets a valid shape.
std::unique_ptr<btCollisionShape> CreateBulletShape(const ColliderShape& shape);

/// Smallest dimension Bullet shapes are given (world units).
inline constexpr float kMinShapeDimension = 1e-4f;

} // namespace engine::physics_internal
