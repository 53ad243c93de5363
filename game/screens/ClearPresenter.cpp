#include "game/screens/ClearPresenter.h"

#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

// TODO(lead): drop the guard once the stage loop is on main.
#if __has_include("game/core/StageManager.h")
#include "game/core/StageManager.h"
#define PELORIN_HAS_STAGE_MANAGER 1
#endif

namespace PEL::Presenter {

StageManager* ClearPresenter::FindStageManager() const
{
#ifdef PELORIN_HAS_STAGE_MANAGER
    return gameObject().GetScene().Manager().FindFirst<StageManager>();
#else
    return nullptr;
#endif
}

void ClearPresenter::OnCreate()
{
#ifdef PELORIN_HAS_STAGE_MANAGER
    if (StageManager* stageManager = FindStageManager()) {
        _stageManager = engine::Handle<engine::Component>(*stageManager);
    }
#endif
    SubscribeOverlay(Definition::PelorinGamePhase::ShowResult);
}

void ClearPresenter::OnButton()
{
#ifdef PELORIN_HAS_STAGE_MANAGER
    if (auto* stageManager = dynamic_cast<StageManager*>(_stageManager.Get())) {
        stageManager->NextStage();
        return;
    }
#endif
    engine::Log::Error("The clear overlay " + Where() +
                       " found no StageManager in the loaded scenes when it was created: the next stage cannot start");
}

} // namespace PEL::Presenter
