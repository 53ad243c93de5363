/*
 * Has the scene create the object first, then places it and attaches mesh, renderer and collider
 * to it. CreatePrimitiveMesh returns a new mesh on each call, so objects of one type don't share
 * theirs.
 */
#include "engine/render/Primitive.h"

#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/scene/Scene.h"

namespace engine {

GameObject& CreatePrimitive(Scene& scene, PrimitiveType type, const std::string& name,
                            std::shared_ptr<Material> material, const glm::vec3& position, GameObject* parent)
{
    GameObject& object = scene.CreateObject(name);
    // Set before parenting, so the position is not taken as an offset from the parent.
    object.transform().SetPosition(position);
    if (parent) {
        object.transform().SetParent(&parent->transform(), true);
    }
    object.AddComponent<MeshFilter>(CreatePrimitiveMesh(type));
    object.AddComponent<MeshRenderer>(std::move(material));
    AddPrimitiveCollider(object, type);
    return object;
}

} // namespace engine
