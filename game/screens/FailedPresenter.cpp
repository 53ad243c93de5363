/*
 * Ties the failed overlay to its phase and turns its button into a scene reload.
 */
#include "game/screens/FailedPresenter.h"

#include "game/core/ActiveSceneReload.h"

namespace PEL::Presenter {

void FailedPresenter::OnCreate() { SubscribeOverlay(Definition::PelorinGamePhase::ShowResultGameOver); }

void FailedPresenter::Retry() { Util::ReloadActiveScene(); }

} // namespace PEL::Presenter
