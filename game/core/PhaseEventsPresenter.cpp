/*
 * Takes the phase presenter on injection and, on creation, subscribes a callback that skips the
 * first value and sends later ones to the events file current at that moment.
 */
#include "game/core/PhaseEventsPresenter.h"

#include <nlohmann/json.hpp>

#include "engine/di/Container.h"
#include "engine/platform/EventsFile.h"
#include "game/core/PelorinGamePhase.h"

namespace PEL::Presenter {

using Definition::PelorinGamePhase;

void PhaseEventsPresenter::OnInject(engine::Container& container)
{
    _gamePhasePresenter = container.Resolve<GPM::IGamePhasePresenter>();
}

void PhaseEventsPresenter::OnCreate()
{
    if (!_gamePhasePresenter) {
        return;
    }
    // Shared because the lambda is not mutable and copies of it must see the same flag.
    auto first = std::make_shared<bool>(true);
    _gamePhasePresenter->ObservablePhase<PelorinGamePhase>()
        .Subscribe([first](const PelorinGamePhase& phase) {
            if (*first) {
                *first = false;
                return;
            }
            if (engine::EventsFile* events = engine::EventsFile::Current()) {
                events->Write("phase", {{"value", Definition::PhaseName(phase)}});
            }
        })
        .AddTo(*this);
}

} // namespace PEL::Presenter
