#pragma once

#include <chrono>

#include <string>

namespace QV::PTT {

/// Who asks for consent: the developer's name, the host of its region endpoint and its two
/// policy links, as the boot settings give them (content/boot/consent.json).
class PrivacyTrackingDeveloperInfo {
public:
    static constexpr const char* NameSpecifier = "%D_NAME%";
    static constexpr const char* PrivacyPolicyUrlSpecifier = "%P_LINK%";
    static constexpr const char* TermsOfServiceUrlSpecifier = "%T_LINK%";
    /// The developer-links text of the dialog: the name in bold, then the two links underlined
    /// in blue (their link identifiers are the URLs), then the colour back to black.
    static constexpr const char* DeveloperLinksFormat =
        "<line-height=110%><b>%D_NAME%</b><size=80%>\n"
        "<link=%T_LINK%><#0000FF><u>Terms of Service</u></link>\n"
        "<link=%P_LINK%><#0000FF><u>Privacy Policy</u></link><#000>";

    PrivacyTrackingDeveloperInfo() = default;
    PrivacyTrackingDeveloperInfo(std::string name, std::string domain, std::string privacyPolicyUrl,
                                 std::string termsOfServiceUrl, std::string regionCaFile = {})
        : _name(std::move(name)), _domain(std::move(domain)), _privacyPolicyUrl(std::move(privacyPolicyUrl)),
          _termsOfServiceUrl(std::move(termsOfServiceUrl)), _regionCaFile(std::move(regionCaFile))
    {
    }

    const std::string& Name() const { return _name; }
    /// The endpoint's host name (a port may follow: "127.0.0.1:8443"), without scheme or path.
    const std::string& Domain() const { return _domain; }
    const std::string& PrivacyPolicyUrl() const { return _privacyPolicyUrl; }
    const std::string& TermsOfServiceUrl() const { return _termsOfServiceUrl; }
    /// A PEM file of CAs trusted for the endpoint instead of the system's (empty: the system's).
    const std::string& RegionCaFile() const { return _regionCaFile; }

    /// "https://{domain}/apps/tracking/?nocache={ms}", {ms} the millisecond part (0 to 999) of
    /// the clock now; built anew on each read.
    std::string TrackingUrl() const;
    /// TrackingUrl() as built at `now`: "nocache" is the millisecond part of that time (0 to 999).
    std::string TrackingUrlAt(std::chrono::system_clock::time_point now) const;
    /// TrackingUrl() asking the endpoint to answer as for France (for trying the dialog).
    std::string DebugTrackingUrl() const;

    /// Replaces every "%D_NAME%" with the name, then every "%P_LINK%" with the privacy-policy
    /// link, then every "%T_LINK%" with the terms-of-service link (plain, case-sensitive).
    std::string ApplyDeveloperInfoToDialogFormatText(const std::string& format) const;
    /// The same replacements applied to DeveloperLinksFormat.
    std::string GetDeveloperLinksText() const;

private:
    std::string _name;
    std::string _domain;
    std::string _privacyPolicyUrl;
    std::string _termsOfServiceUrl;
    std::string _regionCaFile;
};

} // namespace QV::PTT
