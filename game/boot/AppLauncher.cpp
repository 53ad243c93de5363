/*
 * Supplies the boot sequence with its ATT object and tracking tools, both built anew on each
 * request, and swaps the boot scene for the game scene when the sequence ends.
 */
#include "game/boot/AppLauncher.h"

#include "engine/platform/Log.h"
#include "engine/scene/SceneManager.h"
#include "game/boot/EmptyAtt.h"
#include "game/boot/FacebookPrivacyTrackingTool.h"
#include "game/boot/GameAnalyticsPrivacyTrackingTool.h"
#include "game/boot/TenjinPrivacyTrackingTool.h"

namespace Boot {

std::shared_ptr<QV::ATT::IAtt> AppLauncher::GetAtt() { return std::make_shared<QV::ATT::EmptyAtt>(); }

std::vector<std::shared_ptr<QV::PTT::IPrivacyTrackingTool>> AppLauncher::GetPrivacyTrackingTools()
{
    return {std::make_shared<QV::PTT::FacebookPrivacyTrackingTool>(),
            std::make_shared<QV::PTT::GameAnalyticsPrivacyTrackingTool>(),
            std::make_shared<QV::PTT::TenjinPrivacyTrackingTool>()};
}

void AppLauncher::OnInitialized()
{
    engine::SceneManager& scenes = gameObject().GetScene().Manager();
    // Checked before the load starts, so a missing registration ends in a log line and not in a
    // load request.
    if (!scenes.IsRegistered(GameSceneName)) {
        engine::Log::Error(std::string("Boot: the scene \"") + GameSceneName +
                           "\" is not registered; the game stays in the boot scene");
        return;
    }
    const engine::AsyncOperationPtr load = scenes.LoadSceneAsync(GameSceneName, engine::LoadSceneMode::Single);
    // The callback keeps its own copy of the operation, because it reads the result after this
    // method has returned.
    load->OnCompleted([load] {
        if (!load->Succeeded()) {
            engine::Log::Error(std::string("Boot: the scene \"") + GameSceneName + "\" did not load: " + load->Error());
        }
    });
}

} // namespace Boot

