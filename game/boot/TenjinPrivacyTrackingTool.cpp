/*
 * Passes the player's consent to the Tenjin SDK and then starts its connection. Each step fetches
 * the SDK instance with the same key, so the choice and the connection reach it under one key.
 */
#include "game/boot/TenjinPrivacyTrackingTool.h"

#include "engine/platform/Log.h"
#include "engine/platform/TenjinSdk.h"

#ifndef PELORIN_TENJIN_API_KEY
#error "PELORIN_TENJIN_API_KEY is a build setting: set it through CMake (game/boot/CMakeLists.txt)"
#endif

namespace QV::PTT {

const std::string& TenjinPrivacyTrackingTool::ApiKey()
{
    // Built on the first call and kept for the run, so the returned reference stays valid.
    static const std::string key = PELORIN_TENJIN_API_KEY;
    return key;
}

engine::Task<void> TenjinPrivacyTrackingTool::Init(bool isOptIn)
{
    if (isOptIn) {
        OptIn();
    } else {
        OptOut();
    }
    // Connecting comes after the choice, so the SDK already has the consent when it connects.
    Connect();
    co_return;
}

void TenjinPrivacyTrackingTool::OptIn()
{
    engine::Log::Info("#QVL : TenjinOptIn");
    engine::TenjinSdk::GetInstance(ApiKey()).OptIn();
}

void TenjinPrivacyTrackingTool::OptOut()
{
    engine::Log::Info("#QVL : TenjinOptOut");
    engine::TenjinSdk::GetInstance(ApiKey()).OptOut();
}

void TenjinPrivacyTrackingTool::Connect()
{
    engine::TenjinSdk& instance = engine::TenjinSdk::GetInstance(ApiKey());
    instance.SetAppStoreType(engine::TenjinSdk::AppStoreType::GooglePlay);
    instance.Connect();
    instance.SubscribeAppLovinImpressions();
}

} // namespace QV::PTT
