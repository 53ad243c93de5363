/*
 * Keeps a box's edge lengths and turns them into a world-unit shape on request; an accepted change
 * reaches the physics world through the base class's NotifyShapeChanged.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

void BoxCollider::SetSize(const glm::vec3& size)
{
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || !std::isfinite(size.z)) {
        Log::Error("BoxCollider on \"" + gameObject().Path() + "\": the size must be finite; it stays as it was");
        return;
    }
    // Made positive before the comparison, so setting (-1, 2, 3) on a (1, 2, 3) box counts as no
    // change and refreshes nothing.
    const glm::vec3 length = glm::abs(size);
    if (length == _size) {
        return;
    }
    _size = length;
    NotifyShapeChanged();
}

ColliderShape BoxCollider::ScaledShape(const glm::vec3& lossyScale) const
{
    ColliderShape shape;
    shape.kind = ColliderKind::Box;
    shape.size = glm::abs(_size * lossyScale);
    return shape;
}

void BoxCollider::DumpDimensions(nlohmann::json& out) const { out["size"] = {_size.x, _size.y, _size.z}; }

} // namespace engine
