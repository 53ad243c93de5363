#pragma once

#include "game/boot/IPrivacyTrackingTool.h"

namespace QV::PTT {

/// GameAnalytics event submission, following the consent.
class GameAnalyticsPrivacyTrackingTool : public IPrivacyTrackingTool {
public:
    /// Switches event submission, then initialises the SDK with the build's keys. Completes at once.
    engine::Task<void> Init(bool isOptIn) override;
    void OptIn() override;
    void OptOut() override;
};

} // namespace QV::PTT
