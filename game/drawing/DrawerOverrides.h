#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "game/drawing/CreateDrawMesh.h"

namespace PEL::Presenter {

/// Applies drawer overrides, a JSON object of the drawer's settings by field name, to `settings`:
/// "_lineType" ("Line2D", "Circle3D", "Square3D" or 0, 1, 2), "_radius" (number),
/// "_angleSegments" (integer), "_useCollider", "_useRigidbody", "_reset", "_debug" (booleans).
/// A "_lineType" given without "_angleSegments" brings its own ring size: 4 for Square3D, 8 for
/// the others.
///
/// All or nothing: the first problem is returned as "<source>.<field>: <what is wrong>" and
/// `settings` is left as it was. Problems are overrides that are not an object, an unknown field,
/// a value of the wrong type, and a result the drawer refuses (CreateDrawMesh::ConfigurationError).
/// Returns "" on success.
std::string ApplyDrawerOverrides(CreateDrawMesh::Settings& settings, const nlohmann::json& overrides,
                                 const std::string& source = "drawer");

/// The same on a drawer (CreateDrawMesh::Configure); the drawer is left as it was on a problem.
std::string ApplyDrawerOverrides(CreateDrawMesh& drawer, const nlohmann::json& overrides,
                                 const std::string& source = "drawer");

/// Overrides for every drawer created from now on (a replay's "drawer" object): each drawer
/// applies them in its creation hook, after its scene's builder set it up. An empty object (the
/// default) changes nothing. `source` names them in the error a drawer logs when its scene's
/// settings and these do not fit together. Check them first with ApplyDrawerOverrides on default
/// settings, so that a bad replay stops the run before anything starts.
void SetSceneDrawerOverrides(nlohmann::json overrides, std::string source = "drawer");
/// The overrides set above (an empty object by default) and their source.
const nlohmann::json& SceneDrawerOverrides();
const std::string& SceneDrawerOverridesSource();

} // namespace PEL::Presenter
