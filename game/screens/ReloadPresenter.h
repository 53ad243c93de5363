#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"

namespace PEL::Presenter {

/// A reload button: each click sets the time scale back to 1 (a paused game included) and
/// reloads the active scene.
class ReloadPresenter final : public engine::Component {
public:
    /// Subscribes to the button's clicks for the component's life.
    void OnCreate() override;
    void DumpState(nlohmann::json& out) const override;

    // Scene settings.
    engine::Handle<engine::Button> _reloadButton;

private:
    void Reload();
};

} // namespace PEL::Presenter
