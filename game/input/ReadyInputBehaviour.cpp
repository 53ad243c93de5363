#include "game/input/ReadyInputBehaviour.h"

#include "engine/di/Container.h"
#include "game/core/PelorinGamePhase.h"
#include "game/input/InputUtil.h"

namespace PEL::Domain {

using Definition::PelorinGamePhase;

ReadyInputBehaviour::ReadyInputBehaviour(std::shared_ptr<GPM::IGamePhaseController> gamePhaseController)
    : _gamePhaseController(std::move(gamePhaseController))
{
}

void ReadyInputBehaviour::OnInject(engine::Container& container)
{
    _gamePhasePresenter = container.Resolve<GPM::IGamePhasePresenter>();
}

void ReadyInputBehaviour::Update()
{
    if (!CommonInput::InputUtil::HasUserInputWithoutTouchingUI()) {
        return;
    }
    // A behaviour made outside a container has no reader: it cannot tell the phase, so it waits.
    if (!_gamePhasePresenter || !_gamePhaseController) {
        return;
    }
    if (_gamePhasePresenter->Phase<PelorinGamePhase>() != PelorinGamePhase::Ready) {
        return;
    }
    // The dispatcher hears this write at once and replaces this behaviour with the playing one,
    // which first runs next frame: the press that started play is not a start tap.
    _gamePhaseController->SetPhase(PelorinGamePhase::Playing);
}

} // namespace PEL::Domain
