#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/StageFile.h"

namespace PEL::Presenter {

class CreateDrawMesh;

/// On a stage object: the drawer settings this stage wants instead of the scene's. They are given
/// to the scene's drawer when the stage becomes the one shown (its creation hook), before any
/// stroke can start; a run's drawer overrides (a replay's "drawer") are applied over them. A stage
/// without wishes leaves the drawer as the scene set it.
class StageDrawerPresenter final : public engine::Component {
public:
    /// Applies the wishes; a combination the drawer refuses is logged with the stage's file and
    /// the drawer keeps the scene's settings.
    void OnCreate() override;
    void DumpState(nlohmann::json& out) const override;

    // Scene settings.
    engine::Handle<CreateDrawMesh> _createDrawMesh;
    Data::StageDrawer _drawer;
    /// The stage file, for messages.
    std::string _stageFile;

private:
    bool _applied = false;
};

} // namespace PEL::Presenter
