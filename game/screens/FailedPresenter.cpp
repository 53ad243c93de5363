#include "game/screens/FailedPresenter.h"

#include "game/screens/ActiveSceneReload.h"

namespace PEL::Presenter {

void FailedPresenter::OnCreate() { SubscribeOverlay(Definition::PelorinGamePhase::ShowResultGameOver); }

void FailedPresenter::Retry() { Util::ReloadActiveScene(); }

} // namespace PEL::Presenter
