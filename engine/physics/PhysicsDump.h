#pragma once

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Component;

/// The dump of a physics component (a collider's or a body's Dump()), or nothing for any other
/// component. For the app's --dump.
std::optional<nlohmann::json> DumpPhysicsComponent(const Component& component);

} // namespace engine
