#pragma once

#include <memory>

#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

class Mesh;

/// Draws the mesh of the MeshFilter on its object with a material, for every camera whose culling
/// mask holds the object's layer. Disabled (or on an inactive object) it draws nothing.
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Material> material) : _material(std::move(material)) {}

    const std::shared_ptr<Material>& GetMaterial() const { return _material; }
    void SetMaterial(std::shared_ptr<Material> material) { _material = std::move(material); }

    /// Among transparent draws of a camera, lower orders are drawn first (then back to front).
    int sortingOrder = 0;

    /// The mesh of the MeshFilter on this object, or nullptr.
    Mesh* GetMesh() const;
    /// The mesh's bounds placed in the world by the object's transform (a zero box at the
    /// object's position without a mesh).
    Bounds WorldBounds() const;

private:
    std::shared_ptr<Material> _material;
};

} // namespace engine
