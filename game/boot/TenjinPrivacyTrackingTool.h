#pragma once

#include <string>

#include "game/boot/IPrivacyTrackingTool.h"

namespace QV::PTT {

/// Tenjin install attribution, with AppLovin ad impressions forwarded, following the consent.
class TenjinPrivacyTrackingTool : public IPrivacyTrackingTool {
public:
    /// The app's Tenjin API key: the build setting PELORIN_TENJIN_API_KEY.
    static const std::string& ApiKey();

    /// Opts in or out, then connects. Completes at once.
    engine::Task<void> Init(bool isOptIn) override;
    void OptIn() override;
    void OptOut() override;

private:
    /// Store type Google Play, connect, AppLovin impressions forwarded.
    void Connect();
    /// Not needed on this platform; never called.
    void RegisterAppForAdNetworkAttribution() {}
};

} // namespace QV::PTT
