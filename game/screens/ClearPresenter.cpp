/*
 * Looks the stage loop up once, at creation, and keeps a handle to it for the button press that
 * comes much later.
 */
#include "game/screens/ClearPresenter.h"

#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include "game/core/StageManager.h"

namespace PEL::Presenter {

StageManager* ClearPresenter::FindStageManager() const
{
    return gameObject().GetScene().Manager().FindFirst<StageManager>();
}

void ClearPresenter::OnCreate()
{
    if (StageManager* stageManager = FindStageManager()) {
        // Held as a plain Component, so the header needs only a forward declaration; OnButton
        // casts it back.
        _stageManager = engine::Handle<engine::Component>(*stageManager);
    }
    SubscribeOverlay(Definition::PelorinGamePhase::ShowResult);
}

void ClearPresenter::OnButton()
{
    // Casting a null pointer yields null, so an empty handle also ends at the log below.
    if (auto* stageManager = dynamic_cast<StageManager*>(_stageManager.Get())) {
        stageManager->NextStage();
        return;
    }
    engine::Log::Error("The clear overlay " + Where() +
                       " found no StageManager in the loaded scenes when it was created: the next stage cannot start");
}

} // namespace PEL::Presenter
