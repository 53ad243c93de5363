/*
 * Turns the "optout" parameter of a launch URL into the stored consent. A resume leads to the
 * check, which fetches the text, has it parsed and writes the answer together with the answered
 * mark. Blank text or text without a usable "optout" pair leaves the stored values alone.
 */
#include "game/boot/UrlParameterHandler.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/tasks/TaskState.h"
#include "engine/ui/Utf8.h"
#include "game/boot/AndroidUrlParameterHandler.h"
#include "game/boot/PrivacyTrackingConsentPrefs.h"
#include "game/flow/EngineStore.h"

namespace QV::PTT {

void UrlParameterHandler::OnCreate() { engine::DontDestroyOnLoad(gameObject()); }

void UrlParameterHandler::OnPause(bool paused)
{
    if (paused) {
        return;
    }
    // A failure ends here as a warning, so an unreadable URL does not stop the resume.
    try {
        CheckUrlParameter();
    } catch (...) {
        engine::Log::Warning("#QVL: the launch URL could not be read on resume (" +
                             engine::DescribeException(std::current_exception()) + "); the stored consent is unchanged");
    }
}

void UrlParameterHandler::CheckUrlParameter()
{
    // Counted before the read, so blank and failing reads count as well.
    ++_checkCount;
    const std::string text = AndroidUrlParameterHandler::GetUrlParameter();
    if (engine::IsBlankText(text)) {
        return;
    }
    // Received as sent; only control characters are escaped, so that the text stays one log line.
    engine::Log::Info("#QVL: URLスキーム起動 : " + engine::Printable(text));
    // "a=b&optout=1" gives true and "optout=0" gives false; "optout=1=2" splits into three parts
    // and gives nothing.
    const std::optional<bool> optout = OptoutOf(text);
    if (!optout) {
        return;
    }
    // The answer and "answered" reach the file in one commit, never one without the other.
    const engine::PreferenceStore::Transaction together(SDM::EngineStore());
    if (*optout) {
        engine::Log::Info("#QVL: Optout");
        PrivacyTrackingConsentPrefs::DisapproveTracking();
    } else {
        engine::Log::Info("#QVL: Optin");
        PrivacyTrackingConsentPrefs::ApproveTracking();
    }
    // Marked for either answer, inside the transaction that is still open here.
    PrivacyTrackingConsentPrefs::ActivateConsentDialogShown();
}

void UrlParameterHandler::DumpState(nlohmann::json& out) const { out["checkCount"] = _checkCount; }

} // namespace QV::PTT
