/*
 * Builds the consent endpoint's address and fills the developer's name and links into dialog text.
 * Both debug and normal addresses come from one builder that takes the time as an argument, so a
 * fixed time gives a fixed address.
 */
#include "game/boot/PrivacyTrackingDeveloperInfo.h"

#include <chrono>

namespace QV::PTT {
namespace {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    std::size_t at = 0;
    // `from` must not be empty: an empty text is found at every position and the loop would not
    // end.
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Steps past the inserted text, so a value that contains its own specifier is not replaced
        // again.
        at += to.size();
    }
    return text;
}

} // namespace

std::string PrivacyTrackingDeveloperInfo::TrackingUrl() const { return TrackingUrlAt(std::chrono::system_clock::now()); }

std::string PrivacyTrackingDeveloperInfo::TrackingUrlAt(std::chrono::system_clock::time_point now) const
{
    const auto sinceEpoch = now.time_since_epoch();
    // Only the remainder within the second is kept, without padding: 12045 ms gives "45".
    const long long millisecond = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
    return "https://" + _domain + "/apps/tracking/?nocache=" + std::to_string(millisecond);
}

std::string PrivacyTrackingDeveloperInfo::DebugTrackingUrl() const { return TrackingUrl() + "&debug_area=FR"; }

std::string PrivacyTrackingDeveloperInfo::ApplyDeveloperInfoToDialogFormatText(const std::string& format) const
{
    std::string text = ReplaceAll(format, NameSpecifier, _name);
    text = ReplaceAll(std::move(text), PrivacyPolicyUrlSpecifier, _privacyPolicyUrl);
    return ReplaceAll(std::move(text), TermsOfServiceUrlSpecifier, _termsOfServiceUrl);
}

std::string PrivacyTrackingDeveloperInfo::GetDeveloperLinksText() const
{
    return ApplyDeveloperInfoToDialogFormatText(DeveloperLinksFormat);
}

} // namespace QV::PTT
