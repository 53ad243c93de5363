#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A box of Size() edge lengths (default 1 x 1 x 1) centred on Center().
class BoxCollider final : public Collider {
public:
    const glm::vec3& Size() const { return _size; }
    /// Negative edges are taken as their length; non-finite sizes are refused and logged.
    void SetSize(const glm::vec3& size);

    ColliderShape ScaledShape(const glm::vec3& lossyScale) const override;
    std::string_view KindName() const override { return "BoxCollider"; }

protected:
    void DumpDimensions(nlohmann::json& out) const override;

private:
    glm::vec3 _size{1.0f};
};

} // namespace engine
