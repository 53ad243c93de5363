#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace PEL::Presenter {

class CreateDrawMesh;

/// Applies a replay's or a sandbox's drawer overrides, a JSON object of the drawer's settings by
/// field name: "_lineType" ("Line2D", "Circle3D", "Square3D" or 0, 1, 2), "_radius" (number),
/// "_angleSegments" (integer), "_useCollider", "_useRigidbody", "_reset", "_debug" (booleans).
///
/// All or nothing: the first problem is returned as "<source>.<field>: <what is wrong>" and the
/// drawer is left as it was. Problems are an object that is not an object, an unknown field, a
/// value of the wrong type, and a result the drawer refuses (a ring size that does not fit the
/// line type, a negative radius; see CreateDrawMesh::ConfigurationError). Returns "" on success.
std::string ApplyDrawerOverrides(CreateDrawMesh& drawer, const nlohmann::json& overrides,
                                 const std::string& source = "drawer");

} // namespace PEL::Presenter
