/*
 * Turns GameAnalytics event submission on or off to follow the consent answer. Init sets the
 * switch and then starts the SDK, while later changes of mind go straight to OptIn or OptOut
 * without starting it again.
 */
#include "game/boot/GameAnalyticsPrivacyTrackingTool.h"

#include "engine/platform/GameAnalyticsSdk.h"
#include "engine/platform/Log.h"

#ifndef PELORIN_GAMEANALYTICS_GAME_KEY
#error "PELORIN_GAMEANALYTICS_GAME_KEY is a build setting: set it through CMake (game/boot/CMakeLists.txt)"
#endif
#ifndef PELORIN_GAMEANALYTICS_SECRET_KEY
#error "PELORIN_GAMEANALYTICS_SECRET_KEY is a build setting: set it through CMake (game/boot/CMakeLists.txt)"
#endif

namespace QV::PTT {

engine::Task<void> GameAnalyticsPrivacyTrackingTool::Init(bool isOptIn)
{
    // The switch comes before Initialize, so that a player who refused does not have the SDK start
    // with submission still enabled.
    if (isOptIn) {
        OptIn();
    } else {
        OptOut();
    }
    // The keys are build settings (PELORIN_GAMEANALYTICS_GAME_KEY, PELORIN_GAMEANALYTICS_SECRET_KEY).
    engine::GameAnalyticsSdk::Initialize(PELORIN_GAMEANALYTICS_GAME_KEY, PELORIN_GAMEANALYTICS_SECRET_KEY);
    co_return;
}

void GameAnalyticsPrivacyTrackingTool::OptIn()
{
    engine::Log::Info("#QVL : GameAnalyticeOptIn");
    engine::GameAnalyticsSdk::SetEnabledEventSubmission(true);
}

void GameAnalyticsPrivacyTrackingTool::OptOut()
{
    engine::Log::Info("#QVL : GameAnalyticsOptOut");
    engine::GameAnalyticsSdk::SetEnabledEventSubmission(false);
}

} // namespace QV::PTT
