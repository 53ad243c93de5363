/*
 * Lets two buttons walk the phase model through its values while a label follows it. A click goes
 * through Step to the phase controller, and the label hears of the change from the phase stream,
 * so it also shows changes made elsewhere.
 */
#include "game/screens/PhaseStepperPresenter.h"

#include "engine/di/Container.h"
#include "engine/rx/Disposable.h"
#include "game/core/PelorinGamePhase.h"
#include "game/screens/OnClickAsObservable.h"

namespace PEL::Presenter {

using Definition::PelorinGamePhase;

namespace {
// Holds only while Retry is the last phase and the values run from 0 without gaps.
constexpr int kPhaseCount = static_cast<int>(PelorinGamePhase::Retry) + 1;
}

void PhaseStepperPresenter::OnInject(engine::Container& container)
{
    _gamePhaseController = container.Resolve<GPM::IGamePhaseController>();
    _gamePhasePresenter = container.Resolve<GPM::IGamePhasePresenter>();
}

void PhaseStepperPresenter::OnCreate()
{
    if (!_gamePhaseController || !_gamePhasePresenter) {
        return; // the container logged what it lacks
    }
    _gamePhasePresenter->ObservablePhase<PelorinGamePhase>()
        .Subscribe([this](const PelorinGamePhase& phase) {
            if (engine::Label* label = _phaseLabel.Get()) {
                label->SetText("Phase: " + Definition::PhaseName(phase));
            }
        })
        .AddTo(*this);
    if (engine::Button* previous = _previousButton.Get()) {
        Util::OnClickAsObservable(*previous).Subscribe([this] { Step(-1); }).AddTo(*this);
    }
    if (engine::Button* next = _nextButton.Get()) {
        Util::OnClickAsObservable(*next).Subscribe([this] { Step(1); }).AddTo(*this);
    }
}

void PhaseStepperPresenter::Step(int by)
{
    const int current = static_cast<int>(_gamePhasePresenter->Phase<PelorinGamePhase>());
    // C++ keeps the sign in %, hence the second round: with 12 phases, stepping back from 0 gives
    // -1, then 11, and stepping on from 11 gives 0.
    const int next = ((current + by) % kPhaseCount + kPhaseCount) % kPhaseCount;
    _gamePhaseController->SetPhase(static_cast<PelorinGamePhase>(next));
}

} // namespace PEL::Presenter
