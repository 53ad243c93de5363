/*
 * Applies the consent answer to Facebook's app events and Audience Network. Init goes through Opt,
 * which switches and then activates the app; OptIn and OptOut called directly only switch.
 */
#include "game/boot/FacebookPrivacyTrackingTool.h"

#include "engine/platform/FacebookSdk.h"
#include "engine/platform/Log.h"

namespace QV::PTT {

engine::Task<void> FacebookPrivacyTrackingTool::Init(bool isOptIn)
{
    if (engine::FacebookSdk::IsInitialized()) {
        Opt(isOptIn);
    } else {
        // The tool has no state of its own, so the callback holds nothing that could go away.
        engine::FacebookSdk::Init([isOptIn] { FacebookPrivacyTrackingTool().Opt(isOptIn); });
    }
    // When the SDK was not yet initialised, the task can complete before the callback has switched
    // anything.
    co_return;
}

void FacebookPrivacyTrackingTool::OptIn()
{
    engine::Log::Info("#QVL : FacebookOptIn");
    engine::FacebookSdk::SetAutoLogAppEventsEnabled(true);
    engine::AudienceNetworkSdk::SetDataProcessingOptions({});
}

void FacebookPrivacyTrackingTool::OptOut()
{
    engine::Log::Info("#QVL : FacebookOptOut");
    engine::FacebookSdk::SetAutoLogAppEventsEnabled(false);
    // "LDU" is Limited Data Use; OptIn passes an empty list to lift it.
    engine::AudienceNetworkSdk::SetDataProcessingOptions({"LDU"}, 0, 0);
}

void FacebookPrivacyTrackingTool::Opt(bool isOptIn)
{
    if (isOptIn) {
        OptIn();
    } else {
        OptOut();
    }
    // Comes after the switch, so that the activation already falls under the player's answer.
    engine::FacebookSdk::ActivateApp();
}

} // namespace QV::PTT
