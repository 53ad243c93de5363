#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A capsule: a cylinder with half-sphere caps, Height() long overall (caps included) along
/// Direction() (0 = x, 1 = y, 2 = z), of Radius(). A height below twice the radius is a sphere.
/// Scale: the radius follows the larger of the two cross-axis scales, the height the axis scale.
class CapsuleCollider final : public Collider {
public:
    float Radius() const { return _radius; }
    /// Finite and non-negative; a bad value is refused and logged.
    void SetRadius(float radius);
    float Height() const { return _height; }
    /// Finite and non-negative; a bad value is refused and logged.
    void SetHeight(float height);
    int Direction() const { return _direction; }
    /// 0, 1 or 2; anything else is refused and logged.
    void SetDirection(int direction);

    ColliderShape ScaledShape(const glm::vec3& lossyScale) const override;
    std::string_view KindName() const override { return "CapsuleCollider"; }

protected:
    void DumpDimensions(nlohmann::json& out) const override;

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

} // namespace engine
