/*
 * Finds the mesh through the MeshFilter on each call, so a swapped mesh is seen at once. The
 * returned pointer is not owning; the filter's shared pointer keeps the mesh alive.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"

namespace engine {

Mesh* MeshRenderer::GetMesh() const
{
    const MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
    return filter ? filter->GetMesh().get() : nullptr;
}

Bounds MeshRenderer::WorldBounds() const
{
    const Mesh* mesh = GetMesh();
    if (!mesh) {
        return {transform().Position(), glm::vec3(0.0f)};
    }
    return mesh->GetBounds().Transformed(transform().LocalToWorldMatrix());
}

} // namespace engine
