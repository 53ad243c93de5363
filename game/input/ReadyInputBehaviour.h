#pragma once

#include <memory>

#include "engine/di/Inject.h"
#include "game/core/IGamePhaseController.h"
#include "game/core/IGamePhasePresenter.h"
#include "game/input/IInputBehaviour.h"

namespace engine {
class Container;
}

namespace PEL::Domain {

/// Input of the Ready phase: a press that does not land on a UI element starts play.
class ReadyInputBehaviour final : public IInputBehaviour {
public:
    using Inject = engine::Inject<GPM::IGamePhaseController>;

    explicit ReadyInputBehaviour(std::shared_ptr<GPM::IGamePhaseController> gamePhaseController);

    /// Field injection by the container that creates the behaviour: the phase reader.
    void OnInject(engine::Container& container);

    /// On a press outside the UI, and only while the phase is still Ready, sets Playing.
    void Update() override;

private:
    std::shared_ptr<GPM::IGamePhasePresenter> _gamePhasePresenter;
    std::shared_ptr<GPM::IGamePhaseController> _gamePhaseController;
};

} // namespace PEL::Domain
