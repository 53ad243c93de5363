#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A sphere of Radius() (default 0.5) centred on Center(). Under a non-uniform scale the radius
/// follows the largest axis scale.
class SphereCollider final : public Collider {
public:
    float Radius() const { return _radius; }
    /// The radius must be finite and non-negative; a bad radius is refused and logged.
    void SetRadius(float radius);

    ColliderShape ScaledShape(const glm::vec3& lossyScale) const override;
    std::string_view KindName() const override { return "SphereCollider"; }

protected:
    void DumpDimensions(nlohmann::json& out) const override;

private:
    float _radius = 0.5f;
};

} // namespace engine
