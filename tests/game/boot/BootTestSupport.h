#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/LaunchUrl.h"
#include "engine/platform/PluginBridge.h"
#include "engine/platform/SdkCallLog.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/platform/UrlOpener.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/UiScreen.h"
#include "engine/ui/UiSystem.h"
#include "game/boot/AndroidUrlParameterHandler.h"
#include "game/boot/PrivacyTrackingConsent.h"
#include "game/boot/PrivacyTrackingConsentPrefs.h"
#include "tests/support/LocalEndpoint.h"

namespace boottest {

using Prefs = QV::PTT::PrivacyTrackingConsentPrefs;

/// One launch of the app: a fresh engine (so no consent controller yet) with a UI, the process-wide
/// state of a new process (fresh service stand-ins), the launch-URL plug-in answering `launchUrl`,
/// and the given preference store (kept across launches by the test).
class Launch {
public:
    explicit Launch(engine::PreferenceStore& store, std::string launchUrl = {})
    {
        engine::ResetServiceSdks();
        engine::UiScreen::Reset();
        engine::PreferenceStore::SetCurrent(&store);
        engine::LaunchUrl::SetParameterText(std::move(launchUrl));
        engine::PluginBridge::RegisterStatic(QV::PTT::AndroidUrlParameterHandler::PluginClassName,
                                             QV::PTT::AndroidUrlParameterHandler::PluginMethodName,
                                             [] { return engine::LaunchUrl::ParameterText(); });
        engine::UrlOpener::SetLauncher([this](const std::vector<std::string>& argv) {
            opened.push_back(argv);
            return true;
        });
        ui = std::make_unique<engine::UiSystem>(context.engine);
    }
    ~Launch()
    {
        ui.reset();
        context.engine.Shutdown();
        engine::UrlOpener::SetLauncher({});
        engine::SystemLanguage::SetOverride(std::nullopt);
        engine::PreferenceStore::SetCurrent(nullptr);
    }

    test::SceneTestContext context;
    std::unique_ptr<engine::UiSystem> ui;
    std::vector<std::vector<std::string>> opened;
};

} // namespace boottest
