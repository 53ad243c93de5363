#pragma once

#include "game/boot/IPrivacyTrackingTool.h"

namespace QV::PTT {

/// Facebook app events and Audience Network's data-processing options, following the consent.
class FacebookPrivacyTrackingTool : public IPrivacyTrackingTool {
public:
    /// Switches at once when the SDK is initialised; otherwise starts its initialisation and
    /// switches in its completion callback. Completes at once either way.
    engine::Task<void> Init(bool isOptIn) override;
    void OptIn() override;
    void OptOut() override;

private:
    /// OptIn() or OptOut(), then an app activation.
    void Opt(bool isOptIn);
};

} // namespace QV::PTT
