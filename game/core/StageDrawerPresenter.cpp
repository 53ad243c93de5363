/*
 * Layers drawer settings on creation and hands the result to the drawer in one Configure call. The
 * drawer's own settings are the base, the stage's optional wishes replace single values, and the
 * run's overrides go on top. DumpState tells whether the result was accepted and what the stage
 * asked for, not the final values.
 */
#include "game/core/StageDrawerPresenter.h"

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"

#include "game/drawing/CreateDrawMesh.h"
#include "game/drawing/DrawerOverrides.h"

namespace PEL::Presenter {

void StageDrawerPresenter::OnCreate()
{
    CreateDrawMesh* drawer = _createDrawMesh.Get();
    if (!drawer) {
        return;
    }
    CreateDrawMesh::Settings settings = drawer->GetSettings();
    if (_drawer.lineType) {
        if (const auto type = CreateDrawMesh::ParseLineType(*_drawer.lineType)) {
            // A square tube has four vertices a ring; the others keep the scene's ring size.
            if (*type == CreateDrawMesh::LineType::Square3D) {
                // Set before the explicit angleSegments is read below, so a count given by the
                // stage replaces this one.
                settings.angleSegments = 4;
            } else if (settings.lineType == CreateDrawMesh::LineType::Square3D) {
                // A scene on Square3D has no round ring size to keep: a stage asking for Circle3D
                // gets 8 here, unless its angleSegments says otherwise.
                settings.angleSegments = 8;
            }
            settings.lineType = *type;
        }
    }
    if (_drawer.radius) {
        settings.radius = *_drawer.radius;
    }
    if (_drawer.angleSegments) {
        settings.angleSegments = *_drawer.angleSegments;
    }
    if (_drawer.useCollider) {
        settings.useCollider = *_drawer.useCollider;
    }
    if (_drawer.useRigidbody) {
        settings.useRigidbody = *_drawer.useRigidbody;
    }
    // A run's own drawer overrides (a replay's, a sandbox's) still have the last word.
    if (const nlohmann::json& overrides = SceneDrawerOverrides(); overrides.is_object() && !overrides.empty()) {
        if (std::string error = ApplyDrawerOverrides(settings, overrides, SceneDrawerOverridesSource()); !error.empty()) {
            engine::Log::Error(error + " (with the drawer settings of " + _stageFile + "); the stage's settings are used");
        }
    }
    std::string error;
    // The merged settings are judged together, so a stage value can be refused because of what it
    // is combined with.
    if (!drawer->Configure(settings, &error)) {
        engine::Log::Error(_stageFile + ": drawer: " + error + "; the scene's drawer settings are used");
        return;
    }
    // Also reached by a stage without wishes, once the drawer accepts the settings.
    _applied = true;
}

void StageDrawerPresenter::DumpState(nlohmann::json& out) const
{
    out["applied"] = _applied;
    if (_drawer.lineType) {
        out["lineType"] = *_drawer.lineType;
    }
    if (_drawer.radius) {
        out["radius"] = *_drawer.radius;
    }
    if (_drawer.angleSegments) {
        out["angleSegments"] = *_drawer.angleSegments;
    }
    if (_drawer.useCollider) {
        out["useCollider"] = *_drawer.useCollider;
    }
    if (_drawer.useRigidbody) {
        out["useRigidbody"] = *_drawer.useRigidbody;
    }
}

} // namespace PEL::Presenter
