#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/core/IGamePhaseController.h"
#include "game/core/IGamePhasePresenter.h"

namespace PEL::Presenter {

/// A sandbox tool: two buttons step the scene's phase back and forth through the twelve phases
/// (wrapping round), and a label shows the phase.
class PhaseStepperPresenter final : public engine::Component {
public:
    void OnInject(engine::Container& container) override;
    void OnCreate() override;

    // Scene settings.
    engine::Handle<engine::Button> _previousButton;
    engine::Handle<engine::Button> _nextButton;
    engine::Handle<engine::Label> _phaseLabel;

private:
    void Step(int by);

    std::shared_ptr<GPM::IGamePhaseController> _gamePhaseController;
    std::shared_ptr<GPM::IGamePhasePresenter> _gamePhasePresenter;
};

} // namespace PEL::Presenter
