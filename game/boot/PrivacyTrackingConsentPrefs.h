#pragma once

#include "game/flow/StoredKeys.h"

namespace QV::PTT {

/// The two stored consent values, under keys of their own in the engine's preference store
/// (outside the game's prefixed keys). Every write is saved at once.
class PrivacyTrackingConsentPrefs {
public:
    static constexpr const char* TrackingApprovedPlayerPrefsKey = SDM::StoredKeys::TrackingApproved.data();
    static constexpr const char* ConsentDialogShownPlayerPrefsKey = SDM::StoredKeys::ConsentDialogShown.data();

    /// Tracking approved (1, also when nothing is stored) or refused (0).
    static bool TrackingApproved();
    static void ApproveTracking();
    static void DisapproveTracking();
    /// A consent answer exists: the region request is skipped.
    static bool ConsentDialogShown();
    static void ActivateConsentDialogShown();
};

} // namespace QV::PTT
