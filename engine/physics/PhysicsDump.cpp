/*
 * Turns a component into JSON by trying it as a Collider, then as a Rigidbody, and returns nullopt
 * when neither cast succeeds.
 */
#include "engine/physics/PhysicsDump.h"

#include <nlohmann/json.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

std::optional<nlohmann::json> DumpPhysicsComponent(const Component& component)
{
    if (const auto* collider = dynamic_cast<const Collider*>(&component)) {
        return collider->Dump();
    }
    if (const auto* body = dynamic_cast<const Rigidbody*>(&component)) {
        return body->Dump();
    }
    return std::nullopt;
}

} // namespace engine
