/*
 * Picks a collider by primitive type, adds it to the object and sets its dimensions before
 * returning it. Cylinders share the capsule's setup, and planes and quads become boxes flattened
 * along one axis.
 */
#include "engine/physics/PrimitiveColliders.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
/// Thickness given to the flat primitives' boxes.
constexpr float kFlatThickness = 0.001f;

Collider& AddCapsule(GameObject& object)
{
    auto& capsule = object.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.5f);
    capsule.SetHeight(2.0f);
    // Axis index 1 is y.
    capsule.SetDirection(1);
    return capsule;
}
} // namespace

Collider& AddPrimitiveCollider(GameObject& object, PrimitiveType type)
{
    switch (type) {
    case PrimitiveType::Sphere: {
        auto& sphere = object.AddComponent<SphereCollider>();
        sphere.SetRadius(0.5f);
        return sphere;
    }
    case PrimitiveType::Capsule:
    case PrimitiveType::Cylinder:
        return AddCapsule(object);
    case PrimitiveType::Plane: {
        auto& box = object.AddComponent<BoxCollider>();
        // Flat along y, so the plane lies in x and z.
        box.SetSize({10.0f, kFlatThickness, 10.0f});
        return box;
    }
    case PrimitiveType::Quad: {
        auto& box = object.AddComponent<BoxCollider>();
        // Flat along z, so the quad stands upright in x and y.
        box.SetSize({1.0f, 1.0f, kFlatThickness});
        return box;
    }
    // An enum value outside the list also gets the unit box, so there is a collider to return in
    // every case.
    case PrimitiveType::Cube:
    default: {
        auto& box = object.AddComponent<BoxCollider>();
        box.SetSize({1.0f, 1.0f, 1.0f});
        return box;
    }
    }
}

} // namespace engine
