#include "game/input/PelorinInputDomain.h"

#include "engine/di/Container.h"
#include "engine/rx/EveryUpdate.h"
#include "game/input/PlayingInputBehaviour.h"
#include "game/input/ReadyInputBehaviour.h"

namespace PEL::Domain {

using Definition::PelorinGamePhase;

PelorinInputDomain::PelorinInputDomain(std::shared_ptr<engine::Container> diContainer,
                                       std::shared_ptr<GPM::IGamePhasePresenter> gamePhasePresenter,
                                       std::shared_ptr<engine::rx::CompositeDisposable> disposable)
    : _diContainer(std::move(diContainer))
{
    // The subscriptions capture this object; the container owns it and outlives neither them
    // nor the bag, and the destructor ends them in any case.
    if (gamePhasePresenter) {
        _phaseSubscription = gamePhasePresenter->ObservablePhase<PelorinGamePhase>().Subscribe(
            [this](const PelorinGamePhase& phase) { UpdateInputBehaviour(phase); });
    }
    _frameSubscription = engine::rx::EveryUpdate().Subscribe([this] { UpdateFrame(); });
    if (disposable) {
        _phaseSubscription.AddTo(*disposable);
        _frameSubscription.AddTo(*disposable);
    }
}

PelorinInputDomain::~PelorinInputDomain()
{
    _phaseSubscription.Dispose();
    _frameSubscription.Dispose();
}

void PelorinInputDomain::UpdateInputBehaviour(PelorinGamePhase phase)
{
    _inputBehaviour.reset();
    if (!_diContainer) {
        return;
    }
    if (phase == PelorinGamePhase::Playing) {
        _inputBehaviour = _diContainer->Instantiate<PlayingInputBehaviour>();
    } else if (phase == PelorinGamePhase::Ready) {
        _inputBehaviour = _diContainer->Instantiate<ReadyInputBehaviour>();
    }
}

void PelorinInputDomain::UpdateFrame()
{
    // Held here while it runs: a phase write inside the step replaces the installed behaviour.
    const std::shared_ptr<IInputBehaviour> behaviour = _inputBehaviour;
    if (behaviour) {
        behaviour->Update();
    }
}

} // namespace PEL::Domain
