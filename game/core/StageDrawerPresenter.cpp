#include "game/core/StageDrawerPresenter.h"

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"

#if __has_include("game/drawing/CreateDrawMesh.h")
#include "game/drawing/CreateDrawMesh.h"
#define PELORIN_HAS_DRAWER 1
#else
#define PELORIN_HAS_DRAWER 0
#endif

namespace PEL::Presenter {

void StageDrawerPresenter::OnCreate()
{
#if PELORIN_HAS_DRAWER
    CreateDrawMesh* drawer = _createDrawMesh.Get();
    if (!drawer) {
        return;
    }
    CreateDrawMesh::Settings settings = drawer->GetSettings();
    if (_drawer.lineType) {
        if (const auto type = CreateDrawMesh::ParseLineType(*_drawer.lineType)) {
            // A square tube has four vertices a ring; the others keep the scene's ring size.
            if (*type == CreateDrawMesh::LineType::Square3D) {
                settings.angleSegments = 4;
            } else if (settings.lineType == CreateDrawMesh::LineType::Square3D) {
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
    std::string error;
    if (!drawer->Configure(settings, &error)) {
        engine::Log::Error(_stageFile + ": drawer: " + error + "; the scene's drawer settings are used");
        return;
    }
    _applied = true;
#endif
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
