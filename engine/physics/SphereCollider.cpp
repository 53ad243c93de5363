/*
 * Keeps a sphere's radius and turns it into a scaled solid on request; a valid, changed radius is
 * stored first and then announced through NotifyShapeChanged.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

void SphereCollider::SetRadius(float radius)
{
    if (!std::isfinite(radius) || radius < 0.0f) {
        Log::Error("SphereCollider on \"" + gameObject().Path() + "\": the radius must be finite and not negative; it stays as it was");
        return;
    }
    if (radius == _radius) {
        return;
    }
    _radius = radius;
    NotifyShapeChanged();
}

ColliderShape SphereCollider::ScaledShape(const glm::vec3& lossyScale) const
{
    // Absolute values keep a mirrored axis from shrinking the sphere: radius 0.5 under (-3, 1, 2)
    // gives 1.5.
    const glm::vec3 s = glm::abs(lossyScale);
    ColliderShape shape;
    shape.kind = ColliderKind::Sphere;
    shape.radius = _radius * std::max({s.x, s.y, s.z});
    return shape;
}

void SphereCollider::DumpDimensions(nlohmann::json& out) const { out["radius"] = _radius; }

} // namespace engine
