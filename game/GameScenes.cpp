#include "game/GameScenes.h"

#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/SceneManager.h"
#include "game/GameScene.h"
#include "game/core/GameDataManager.h"
#include "game/core/StageFile.h"
#include "game/core/GameSettingsOverrides.h"
#include "game/boot/BootScene.h"
#include "game/drawing/DrawSandbox.h"
#include "game/flow/EngineStore.h"
#include "game/input/InputSandbox.h"
#include "game/player/PlayerSandbox.h"
#include "game/debug/DebugControls.h"
#include "game/debug/DebugWindowSandbox.h"
#include "game/drawing/DrawingSnapshot.h"
#include "game/flow/FlowScenes.h"
#include "game/screens/OverlaysSandbox.h"

namespace game {

StageListOffer RegisterGameScenes(engine::SceneManager& scenes, const std::filesystem::path& stageFolder)
{
    const std::filesystem::path folder = stageFolder.empty() ? PEL::Data::DefaultStageFolder() : stageFolder;
    // The stage files are read once per run: every later load of the game scene (each stage,
    // each retry) builds from the same parsed list. A list checked at start-up is taken as it is.
    auto offered = std::make_shared<std::optional<PEL::Data::StageList>>();
    RegisterGameScene(scenes, [folder, offered] {
        if (!offered->has_value()) {
            *offered = PEL::Data::LoadStageFolder(folder);
        }
        return **offered;
    });
    Boot::RegisterBootScene(scenes);
    PEL::RegisterDrawSandbox(scenes);
    PEL::Presenter::RegisterInputSandbox(scenes);
    PEL::Presenter::RegisterPlayerSandbox(scenes);
    PEL::RegisterDrawingSnapshot(scenes);
    if (Hacking::DebugControlsBuilt()) {
        Hacking::RegisterDebugWindowSandbox(scenes);
    }
    RegisterFlowScenes(scenes);
    PEL::Presenter::RegisterOverlaysSandbox(scenes);
    return [offered](PEL::Data::StageList list) { *offered = std::move(list); };
}

std::string PrepareReplayRun(std::optional<int> stage, const nlohmann::json& settings, const std::string& source)
{
    if (!settings.is_null() && !(settings.is_object() && settings.empty())) {
        if (std::string error = Core::ApplyGameSettings(settings, source + ": settings"); !error.empty()) {
            return error;
        }
    }
    if (stage) {
        // As the stage loop stores it: directly under "StageNo", saved at once.
        SDM::EngineStore().SetInt(PEL::Presenter::GameDataManager::kStageNoKey, *stage);
        SDM::SaveEngineStore();
    }
    return {};
}

} // namespace game
