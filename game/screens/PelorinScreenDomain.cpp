/*
 * Carries out the retry and next-stage commands as one sequence: check the phase, set it to Retry,
 * raise AutoLoad, then call the scene controller. The phase lives in the shared phase model and
 * the flag in GlobalValueDomain, so this class keeps no progress of its own.
 */
#include "game/screens/PelorinScreenDomain.h"

namespace PEL::Domain {

using Definition::PelorinGamePhase;

PelorinScreenDomain::PelorinScreenDomain(std::shared_ptr<GSM::ISceneController> sceneController,
                                         std::shared_ptr<GPM::IGamePhaseController> gamePhaseController,
                                         std::shared_ptr<GPM::IGamePhasePresenter> gamePhasePresenter,
                                         std::shared_ptr<SDM::IStageProgressController> stageProgressController,
                                         std::shared_ptr<Core::GlobalValueDomain> globalValueDomain)
    : _sceneController(std::move(sceneController)), _gamePhaseController(std::move(gamePhaseController)),
      _gamePhasePresenter(std::move(gamePhasePresenter)), _stageProgressController(std::move(stageProgressController)),
      _globalValueDomain(std::move(globalValueDomain))
{
}

PelorinGamePhase PelorinScreenDomain::Phase() const { return _gamePhasePresenter->Phase<PelorinGamePhase>(); }

void PelorinScreenDomain::Retry()
{
    if (Phase() == PelorinGamePhase::Retry) {
        return;
    }
    // Every phase subscriber hears Retry before any scene work starts.
    _gamePhaseController->SetPhase(PelorinGamePhase::Retry);
    // Raised before the scene command, so that the flag is already set however soon the controller
    // acts on it.
    _globalValueDomain->AutoLoad = true;
    _sceneController->ReloadScene();
}

void PelorinScreenDomain::NextStage()
{
    // The guard is shared with Retry(): while the phase a retry set still stands, a click on next
    // stage is dropped, and the other way round.
    if (Phase() == PelorinGamePhase::Retry) {
        return;
    }
    _gamePhaseController->SetPhase(PelorinGamePhase::Retry);
    _globalValueDomain->AutoLoad = true;
    _sceneController->NextScene();
}

void PelorinScreenDomain::AutoLoadCheck()
{
    if (_globalValueDomain->AutoLoad) {
        _gamePhaseController->SetPhase(PelorinGamePhase::Playing);
        _globalValueDomain->AutoLoad = false;
    }
}

} // namespace PEL::Domain
