#include "engine/physics/internal/ShapeFactory.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

namespace engine::physics_internal {
namespace {
/// Bullet's default margin, kept inside the box's faces; thin boxes get a thinner one.
constexpr float kBoxMargin = 0.04f;

float AtLeastMin(float value)
{
    return std::isfinite(value) ? std::max(std::abs(value), kMinShapeDimension) : kMinShapeDimension;
}
} // namespace

std::unique_ptr<btCollisionShape> CreateBulletShape(const ColliderShape& shape)
{
    switch (shape.kind) {
    case ColliderKind::Box: {
        const btVector3 half(AtLeastMin(0.5f * shape.size.x), AtLeastMin(0.5f * shape.size.y), AtLeastMin(0.5f * shape.size.z));
        auto box = std::make_unique<btBoxShape>(half);
        // The margin is carved out of the box's dimensions; keep it below half the thinnest side so
        // the box keeps its exact outer size.
        const btScalar thinnest = half[half.minAxis()];
        box->setMargin(std::min(kBoxMargin, 0.5f * thinnest));
        return box;
    }
    case ColliderKind::Sphere:
        return std::make_unique<btSphereShape>(AtLeastMin(shape.radius));
    case ColliderKind::Capsule: {
        const float radius = AtLeastMin(shape.radius);
        const float cylinder = std::max(shape.height - 2.0f * radius, 0.0f);
        if (cylinder <= 0.0f) {
            return std::make_unique<btSphereShape>(radius);
        }
        switch (shape.direction) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(radius, cylinder);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(radius, cylinder);
        }
    }
    }
    return std::make_unique<btSphereShape>(kMinShapeDimension);
}

} // namespace engine::physics_internal
