/*
 * Keeps a capsule's radius, height and axis, and reduces them with the object's scale to either a
 * capsule or a sphere. Each setter refuses bad input, ignores an equal value and otherwise
 * notifies the base class, so only real changes reach the world.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius)
{
    // The finite test is needed on its own: a NaN compared with zero is false and would pass the
    // second check.
    if (!std::isfinite(radius) || radius < 0.0f) {
        Log::Error("CapsuleCollider on \"" + gameObject().Path() + "\": the radius must be finite and not negative; it stays as it was");
        return;
    }
    if (radius == _radius) {
        return;
    }
    _radius = radius;
    NotifyShapeChanged();
}

void CapsuleCollider::SetHeight(float height)
{
    if (!std::isfinite(height) || height < 0.0f) {
        Log::Error("CapsuleCollider on \"" + gameObject().Path() + "\": the height must be finite and not negative; it stays as it was");
        return;
    }
    if (height == _height) {
        return;
    }
    _height = height;
    NotifyShapeChanged();
}

void CapsuleCollider::SetDirection(int direction)
{
    // ScaledShape indexes a vector with this value, so nothing outside 0 to 2 may be stored.
    if (direction < 0 || direction > 2) {
        Log::Error("CapsuleCollider on \"" + gameObject().Path() + "\": the direction must be 0 (x), 1 (y) or 2 (z), not " +
                   std::to_string(direction) + "; it stays as it was");
        return;
    }
    if (direction == _direction) {
        return;
    }
    _direction = direction;
    NotifyShapeChanged();
}

ColliderShape CapsuleCollider::ScaledShape(const glm::vec3& lossyScale) const
{
    const glm::vec3 s = glm::abs(lossyScale);
    const float along = s[_direction];
    // The remainder picks the two other axes: direction 1 (y) gives 2 (z) and 0 (x).
    const float across = std::max(s[(_direction + 1) % 3], s[(_direction + 2) % 3]);
    ColliderShape shape;
    shape.radius = _radius * across;
    const float height = _height * along;
    // Radius 0.5 and height 2 under scale (3, 1, 1) along y give radius 1.5 and height 2, which is
    // below 3, so the result is a sphere of radius 1.5. At exactly twice the radius it stays a
    // capsule.
    if (height < 2.0f * shape.radius) {
        // Shorter than its two caps: a sphere.
        shape.kind = ColliderKind::Sphere;
        return shape;
    }
    shape.kind = ColliderKind::Capsule;
    shape.height = height;
    shape.direction = _direction;
    return shape;
}

void CapsuleCollider::DumpDimensions(nlohmann::json& out) const
{
    out["radius"] = _radius;
    out["height"] = _height;
    out["direction"] = _direction;
}

} // namespace engine
