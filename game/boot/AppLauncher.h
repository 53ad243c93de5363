#pragma once

#include "game/boot/LauncherBase.h"

namespace Boot {

/// The game's launcher in the boot scene: the three tracking tools (Facebook, GameAnalytics,
/// Tenjin), no ATT prompt on this platform, and the scene "Game" once the boot has completed.
class AppLauncher : public QV::QVL::LauncherBase {
public:
    static constexpr const char* GameSceneName = "Game";

    void OnCreate() override { Initialize(); }

protected:
    std::shared_ptr<QV::ATT::IAtt> GetAtt() override;
    std::vector<std::shared_ptr<QV::PTT::IPrivacyTrackingTool>> GetPrivacyTrackingTools() override;
    /// Loads "Game" in place of the boot scene. An unregistered "Game" is logged as an error and
    /// the boot scene stays.
    void OnInitialized() override;
};

} // namespace Boot
