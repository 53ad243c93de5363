#include "game/GameScenes.h"

#include "engine/scene/SceneManager.h"
#include "game/boot/BootScene.h"
#include "game/drawing/DrawSandbox.h"
#include "game/input/InputSandbox.h"
#include "game/player/PlayerSandbox.h"
#include "game/debug/DebugControls.h"
#include "game/debug/DebugWindowSandbox.h"
#include "game/drawing/DrawingSnapshot.h"
#include "game/flow/FlowScenes.h"
#include "game/screens/OverlaysSandbox.h"

namespace game {

void RegisterGameScenes(engine::SceneManager& scenes)
{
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
}

} // namespace game
