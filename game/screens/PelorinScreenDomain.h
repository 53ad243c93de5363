#pragma once

#include <memory>

#include "engine/di/Inject.h"
#include "engine/di/Interfaces.h"
#include "game/core/GlobalValueDomain.h"
#include "game/core/IGamePhaseController.h"
#include "game/core/IGamePhasePresenter.h"
#include "game/core/PelorinGamePhase.h"
#include "game/flow/ISceneController.h"
#include "game/flow/IStageProgressController.h"
#include "game/screens/IPelorinScreen.h"

namespace PEL::Domain {

/// Turns a retry or a move to the next stage into the phase Retry, the run-wide AutoLoad flag and
/// a scene command. The phase is the guard: while it is Retry, both commands are ignored, so a
/// scene issues at most one scene command.
class PelorinScreenDomain final : public IPelorinScreen {
public:
    using Interfaces = engine::Interfaces<IPelorinScreen>;
    using Inject = engine::Inject<GSM::ISceneController, GPM::IGamePhaseController, GPM::IGamePhasePresenter,
                                  SDM::IStageProgressController, Core::GlobalValueDomain>;

    PelorinScreenDomain(std::shared_ptr<GSM::ISceneController> sceneController,
                        std::shared_ptr<GPM::IGamePhaseController> gamePhaseController,
                        std::shared_ptr<GPM::IGamePhasePresenter> gamePhasePresenter,
                        std::shared_ptr<SDM::IStageProgressController> stageProgressController,
                        std::shared_ptr<Core::GlobalValueDomain> globalValueDomain);

    void GameClear() override {}
    void GoToTitle() override {}
    /// Retry, AutoLoad, then the scene controller's NextScene (the stage progress is untouched).
    void NextStage() override;
    /// Retry, AutoLoad, then the scene controller's ReloadScene.
    void Retry() override;

    /// The current phase of the phase model this domain works on.
    Definition::PelorinGamePhase Phase() const;

private:
    /// Starts play in a scene loaded by a command (AutoLoad set): the phase becomes Playing and the
    /// flag is cleared. Nothing calls it yet.
    void AutoLoadCheck();

    std::shared_ptr<GSM::ISceneController> _sceneController;
    std::shared_ptr<GPM::IGamePhaseController> _gamePhaseController;
    std::shared_ptr<GPM::IGamePhasePresenter> _gamePhasePresenter;
    std::shared_ptr<SDM::IStageProgressController> _stageProgressController;
    std::shared_ptr<Core::GlobalValueDomain> _globalValueDomain;
};

} // namespace PEL::Domain
