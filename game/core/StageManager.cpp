#include "game/core/StageManager.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/di/Container.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneManager.h"
#include "game/core/ActiveSceneReload.h"
#include "game/core/PelorinGamePhase.h"
#include "game/drawing/CreateDrawMesh.h"
#include "game/drawing/DrawMesh.h"

namespace PEL::Presenter {

using Definition::PelorinGamePhase;

namespace {

/// Gravity of the game: strong, so that a drawn body settles quickly and a fall reads as a fall on
/// a phone-sized screen.
constexpr glm::vec3 kGravity{0.0f, -30.0f, 0.0f};

} // namespace

void StageManager::OnInject(engine::Container& container)
{
    _gamePhasePresenter = container.Resolve<GPM::IGamePhasePresenter>();
    _gamePhaseController = container.Resolve<GPM::IGamePhaseController>();
}

std::int32_t StageManager::UsableStageNo(std::int32_t stored) const
{
    // A number outside the list (a store from a build with more stages, a hand-edited store) is
    // brought to the nearest stage instead of indexing past the list. The store keeps what it
    // holds until the next stage is reached.
    const auto count = static_cast<std::int32_t>(_stageDataList.size());
    if (count == 0) {
        return std::max<std::int32_t>(stored, 1);
    }
    const std::int32_t usable = std::clamp<std::int32_t>(stored, 1, count);
    if (usable != stored) {
        engine::Log::Warning("StageManager: the stored stage number " + std::to_string(stored) +
                             " is outside 1.." + std::to_string(count) + "; stage " + std::to_string(usable) +
                             " is shown");
    }
    return usable;
}

void StageManager::OnCreate()
{
    if (engine::PhysicsWorld* world = engine::PhysicsWorld::Current()) {
        world->SetGravity(kGravity);
    }

    if (GameDataManager* data = GameDataManager::Instance()) {
        _stageNo = UsableStageNo(data->GetStageNo());
    } else {
        _stageNo = UsableStageNo(1);
    }

    for (const auto& stage : _stageDataList) {
        if (StagePresenter* presenter = stage.Get()) {
            presenter->gameObject().SetActive(false);
        }
    }
    if (engine::GameObject* current = GetStageData()) {
        current->SetActive(true);
    } else {
        engine::Log::Warning("StageManager: there is no stage to show");
    }

    if (!_gamePhasePresenter || !_gamePhaseController) {
        engine::Log::Error("StageManager on \"" + gameObject().Path() +
                           "\" has no phase holder: it was not injected by a scene container");
        return;
    }
    _gamePhasePresenter->ObservablePhase<PelorinGamePhase>()
        .Subscribe([this](const PelorinGamePhase& phase) {
            switch (phase) {
            case PelorinGamePhase::Playing: Playing(); break;
            case PelorinGamePhase::GameClear: GameClear(); break;
            case PelorinGamePhase::GameOver: GameOver(); break;
            default: break;
            }
        })
        .AddTo(*this);

    if (CreateDrawMesh* drawer = _createDrawMesh.Get()) {
        engine::Handle<StageManager> self(this);
        drawer->SetCallbackFinish([self] {
            if (StageManager* manager = self.Get()) {
                manager->FinishDraw();
            }
        });
    }

    _gamePhaseController->SetPhase(PelorinGamePhase::Draw);
}

engine::GameObject* StageManager::GetStageData() const
{
    StagePresenter* stage = GetCurrentStage();
    return stage ? &stage->gameObject() : nullptr;
}

StagePresenter* StageManager::GetCurrentStage() const
{
    if (_stageNo < 1 || _stageNo > static_cast<std::int32_t>(_stageDataList.size())) {
        return nullptr;
    }
    return _stageDataList[static_cast<std::size_t>(_stageNo - 1)].Get();
}

void StageManager::FinishDraw()
{
    if (!_gamePhaseController || !_gamePhasePresenter) {
        return;
    }
    // Only a stroke that ends the drawing starts play. In jump mode play is already on (writing it
    // again would be no change); once the stage is lost or cleared, a late stroke must not restart
    // the clear check, the lava and the character.
    switch (_gamePhasePresenter->Phase<PelorinGamePhase>()) {
    case PelorinGamePhase::WaitStart:
    case PelorinGamePhase::Ready:
    case PelorinGamePhase::Draw:
        _gamePhaseController->SetPhase(PelorinGamePhase::Playing);
        break;
    default:
        break;
    }
}

void StageManager::Playing()
{
    std::shared_ptr<GPM::IGamePhasePresenter> presenter = _gamePhasePresenter;
    std::shared_ptr<GPM::IGamePhaseController> controller = _gamePhaseController;
    StartRoutine(DelayMethod(kClearDelay, [presenter, controller] {
        if (presenter->Phase<PelorinGamePhase>() == PelorinGamePhase::Playing) {
            controller->SetPhase(PelorinGamePhase::GameClear);
        }
    }));
}

void StageManager::GameClear()
{
    StopDrawnObject();
    // Not tied to this component: a timer that outlives the scene writes to the old holder only.
    std::shared_ptr<GPM::IGamePhaseController> controller = _gamePhaseController;
    engine::Engine::Current().Timers().After(0.0, [controller] { controller->SetPhase(PelorinGamePhase::ShowResult); });
}

void StageManager::GameOver()
{
    StopDrawnObject();
    std::shared_ptr<GPM::IGamePhaseController> controller = _gamePhaseController;
    engine::Engine::Current().Timers().After(kGameOverResultDelayMs / 1000.0, [controller] {
        controller->SetPhase(PelorinGamePhase::ShowResultGameOver);
    });
}

engine::Routine StageManager::DelayMethod(float waitTime, std::function<void()> action)
{
    co_await engine::WaitForSeconds{waitTime};
    action();
}

void StageManager::StopDrawnObject()
{
    if (engine::SceneManager* scenes = engine::SceneManager::Current()) {
        if (DrawMesh* drawn = scenes->FindFirst<DrawMesh>()) {
            drawn->Stop();
        }
    }
}

void StageManager::NextStage()
{
    std::int32_t n = _stageNo + 1;
    _stageNo = n;
    if (n > static_cast<std::int32_t>(_stageDataList.size())) {
        _stageNo = 1;
        n = 1;
    }
    if (GameDataManager* data = _gameDataManager.Get()) {
        data->SaveStageNo(n);
    } else if (GameDataManager* instance = GameDataManager::Instance()) {
        instance->SaveStageNo(n);
    }
    Util::ReloadActiveScene();
}

void StageManager::PreStage()
{
    _stageNo = std::max<std::int32_t>(_stageNo - 1, 1);
    if (GameDataManager* data = GameDataManager::Instance()) {
        data->SaveStageNo(_stageNo);
    }
    Util::ReloadActiveScene();
}

void StageManager::DumpState(nlohmann::json& out) const
{
    out["_stageNo"] = _stageNo;
    out["stageCount"] = _stageDataList.size();
}

} // namespace PEL::Presenter
