/*
 * Keeps the tracking switch in step with the stored consent. Showing, drawing and clicking all
 * read the stored preferences afresh, so the component holds no approval state of its own that
 * could go stale.
 */
#include "game/boot/ApproveTrackingButton.h"

#include "engine/platform/Log.h"
#include "game/boot/PrivacyTrackingConsent.h"
#include "game/boot/PrivacyTrackingConsentPrefs.h"

namespace QV::QVL {
namespace {

using Prefs = QV::PTT::PrivacyTrackingConsentPrefs;

void SetActive(const engine::Handle<engine::GameObject>& object, bool active)
{
    if (engine::GameObject* target = object.Get()) {
        target->SetActive(active);
    }
}

} // namespace

void ApproveTrackingButton::OnCheckDisplay()
{
    const bool shown = Prefs::ConsentDialogShown();
    SetActive(_toggleObject, shown);
    if (shown) {
        DrawToggle();
    }
}

void ApproveTrackingButton::DrawToggle()
{
    const bool approved = Prefs::TrackingApproved();
    SetActive(_btnOnObject, approved);
    SetActive(_btnOffObject, !approved);
}

void ApproveTrackingButton::OnClick()
{
    // Looked up before anything is written: without a controller the click changes neither the
    // stored approval nor the look.
    const std::shared_ptr<IPrivacyTrackingConsent> controller = PrivacyTrackingConsent::Controller();
    if (!controller) {
        engine::Log::Error("PrivacyTrackingConsent is null");
        return;
    }
    if (Prefs::TrackingApproved()) {
        Prefs::DisapproveTracking();
        controller->OptOut();
    } else {
        Prefs::ApproveTracking();
        controller->OptIn();
    }
    // Reads the approval just stored: a click on an approved switch stores the refusal, so the off
    // look appears.
    DrawToggle();
}

} // namespace QV::QVL
