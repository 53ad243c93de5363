/*
 * Keeps the two consent values as integers in the engine's preference store, where 1 means yes.
 * The consent flow reads ConsentDialogShown first and trusts TrackingApproved only when that is
 * true.
 */
#include "game/boot/PrivacyTrackingConsentPrefs.h"

#include "engine/prefs/PreferenceStore.h"
#include "game/flow/EngineStore.h"

namespace QV::PTT {

bool PrivacyTrackingConsentPrefs::TrackingApproved()
{
    // Only exactly 1 counts as approval; any other stored number reads as refused.
    return SDM::EngineStore().GetInt(TrackingApprovedPlayerPrefsKey, SDM::StoredKeys::TrackingApprovedDefault) == 1;
}

void PrivacyTrackingConsentPrefs::ApproveTracking()
{
    SDM::EngineStore().SetInt(TrackingApprovedPlayerPrefsKey, 1);
    SDM::SaveEngineStore();
}

void PrivacyTrackingConsentPrefs::DisapproveTracking()
{
    SDM::EngineStore().SetInt(TrackingApprovedPlayerPrefsKey, 0);
    SDM::SaveEngineStore();
}

bool PrivacyTrackingConsentPrefs::ConsentDialogShown()
{
    return SDM::EngineStore().GetInt(ConsentDialogShownPlayerPrefsKey, SDM::StoredKeys::ConsentDialogShownDefault) == 1;
}

void PrivacyTrackingConsentPrefs::ActivateConsentDialogShown()
{
    // Nothing in this class sets it back to 0.
    SDM::EngineStore().SetInt(ConsentDialogShownPlayerPrefsKey, 1);
    SDM::SaveEngineStore();
}

} // namespace QV::PTT
