#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "game/core/IGamePhasePresenter.h"

namespace PEL::Presenter {

/// Writes every change of the scene's phase to the events file of the run (--events), as
/// {"type": "phase", "value": "Playing"}, so that replays and bug reports show the stage loop's
/// timeline. The phase the holder starts with is not a change and is not written.
class PhaseEventsPresenter final : public engine::Component {
public:
    void OnInject(engine::Container& container) override;
    /// Subscribes for the lifetime of this component.
    void OnCreate() override;

private:
    std::shared_ptr<GPM::IGamePhasePresenter> _gamePhasePresenter;
};

} // namespace PEL::Presenter
