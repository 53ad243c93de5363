#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "game/core/GameDataManager.h"
#include "game/core/IGamePhaseController.h"
#include "game/core/IGamePhasePresenter.h"
#include "game/core/StagePresenter.h"
#include "game/core/IStageStepper.h"

namespace PEL::Presenter {

class CreateDrawMesh;

/// The stage loop of the game scene: shows the stage named by the stored stage number, starts the
/// drawing, turns the finished stroke into play, clears the stage after 7 s of survival, paces the
/// result screens and moves to the next or previous stage by storing its number and reloading.
class StageManager final : public engine::Component, public IStageStepper {
public:
    /// Survival time after which a stage still being played is cleared (scaled seconds).
    static constexpr float kClearDelay = 7.0f;
    /// Time between a lost stage and the failed screen (milliseconds of scaled time).
    static constexpr double kGameOverResultDelayMs = 3000.0;

    void OnInject(engine::Container& container) override;
    /// Gravity, the stored stage, the phase subscriptions, the drawer's finish callback, then
    /// the phase `Draw`.
    void OnCreate() override;

    /// The current stage number, 1-based.
    std::int32_t StageNo() const { return _stageNo; }
    /// The object of the current stage; null when there are no stages.
    engine::GameObject* GetStageData() const;
    /// The current stage; null when there are no stages.
    StagePresenter* GetCurrentStage() const;

    /// Stores the next number (1 after the last stage) and reloads the active scene.
    void NextStage() override;
    /// Stores the previous number (never below 1) and reloads the active scene.
    void PreStage() override;
    /// The drawer's finish callback: the stroke is done, play begins. A stroke finished once the
    /// stage is already being played, lost or cleared changes nothing.
    void FinishDraw();

    void DumpState(nlohmann::json& out) const override;

    // Scene settings.
    std::vector<engine::Handle<StagePresenter>> _stageDataList;
    engine::Handle<GameDataManager> _gameDataManager;
    engine::Handle<CreateDrawMesh> _createDrawMesh;

private:
    void Playing();
    void GameClear();
    void GameOver();
    /// Waits `waitTime` seconds of scaled time, then calls `action` once.
    engine::Routine DelayMethod(float waitTime, std::function<void()> action);
    /// Stops the first drawn object of the loaded scenes, if there is one.
    static void StopDrawnObject();
    /// The stored number as the list can show it (see OnCreate).
    std::int32_t UsableStageNo(std::int32_t stored) const;

    std::shared_ptr<GPM::IGamePhasePresenter> _gamePhasePresenter;
    std::shared_ptr<GPM::IGamePhaseController> _gamePhaseController;
    std::int32_t _stageNo = 1;
};

} // namespace PEL::Presenter
