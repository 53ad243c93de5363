#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "game/core/GamePhaseTriggerBase.h"
#include "game/screens/CanvasFadePresenter.h"
#include "game/screens/IPelorinScreen.h"

namespace PEL::Presenter {

/// The retry button group: hidden when created, faded in over 0.5 s on each enter signal of its
/// phase trigger; its button asks the screen commands for a retry (on every click; the commands
/// themselves issue only the first).
class RetryButtonPresenter final : public engine::Component {
public:
    void OnInject(engine::Container& container) override;
    /// Hides the group, then subscribes to the trigger's enter signals and to the button's clicks,
    /// for the component's life.
    void OnCreate() override;
    void DumpState(nlohmann::json& out) const override;

    // Scene settings.
    /// Its enter signal shows the group.
    engine::Handle<GPM::GamePhaseTriggerBase> _clearTrigger;
    /// The group's fader.
    engine::Handle<Util::CanvasFadePresenter> _fadePresenter;
    /// Calls Retry of the screen commands, whatever its name says.
    engine::Handle<engine::Button> _nextStageButton;

private:
    void ShowButton();
    void Retry();

    std::shared_ptr<Domain::IPelorinScreen> _screen;
};

} // namespace PEL::Presenter
