/*
 * Reads the consent settings from a JSON file, checks them, and keeps one current copy for the
 * process. LoadDefault() runs the whole path: it finds the file, has Load() check it, lays the
 * environment's overrides on top and stores the result. Current() reads that same slot, so one of
 * LoadDefault() or SetCurrent() has to come first for it to hold real values.
 */
#include "game/boot/BootSettings.h"

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/platform/UrlOpener.h"

#ifndef PELORIN_SOURCE_CONTENT_DIR
#define PELORIN_SOURCE_CONTENT_DIR "content"
#endif

namespace Boot {
namespace {

// The one slot behind Current(), SetCurrent() and LoadDefault(). It is constructed on first use,
// so it does not depend on the order in which other statics are initialised.
QV::PTT::PrivacyTrackingDeveloperInfo& CurrentSlot()
{
    static QV::PTT::PrivacyTrackingDeveloperInfo info;
    return info;
}

// An unset variable and one set to nothing both give an empty text, which callers take as "no
// override".
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

/// A host name with an optional port: letters, digits, '-', '.', ':' (and brackets for IPv6).
bool IsHost(const std::string& domain)
{
    if (domain.empty()) {
        return false;
    }
    for (char c : domain) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.' || c == ':' || c == '[' || c == ']';
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace

std::filesystem::path BootSettings::DefaultFile()
{
    const std::string dir = Env("PELORIN_CONTENT_DIR");
    return std::filesystem::path(dir.empty() ? PELORIN_SOURCE_CONTENT_DIR : dir) / "boot" / "consent.json";
}

bool BootSettings::Load(const std::filesystem::path& file, QV::PTT::PrivacyTrackingDeveloperInfo& out, std::string& error)
{
    const std::string where = file.string();
    std::ifstream in(file);
    if (!in) {
        error = where + ": cannot read the boot settings";
        return false;
    }
    // With exceptions switched off, malformed text gives a discarded value, which the next check
    // turns into an error message.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = where + ": not a JSON object";
        return false;
    }
    // Reads one field. A missing optional field succeeds and leaves `value` as it was, but a field
    // of the wrong type fails even when it is optional.
    auto text = [&](const char* key, bool required, std::string& value) {
        const auto found = json.find(key);
        if (found == json.end()) {
            if (required) {
                error = where + ": \"" + key + "\" is missing";
                return false;
            }
            return true;
        }
        if (!found->is_string()) {
            error = where + ": \"" + key + "\" must be a string";
            return false;
        }
        value = found->get<std::string>();
        return true;
    };
    std::string name, domain, privacy, terms, caFile;
    // Evaluation stops at the first field that fails, so `error` names that one.
    if (!text("developerName", true, name) || !text("domain", true, domain) ||
        !text("privacyPolicyUrl", true, privacy) || !text("termsOfServiceUrl", true, terms) ||
        !text("regionCaFile", false, caFile)) {
        return false;
    }
    if (!IsHost(domain)) {
        error = where + ": \"domain\" must be a host name (and port), without scheme or path";
        return false;
    }
    for (const auto& [key, url] : {std::pair{"privacyPolicyUrl", privacy}, std::pair{"termsOfServiceUrl", terms}}) {
        if (!engine::UrlOpener::IsOpenable(url)) {
            error = where + ": \"" + key + "\" must be an http or https URL";
            return false;
        }
    }
    // Written only after every check has passed, so a failed load leaves the caller's object
    // untouched.
    out = QV::PTT::PrivacyTrackingDeveloperInfo(name, domain, privacy, terms, caFile);
    return true;
}

std::string BootSettings::LoadDefault()
{
    QV::PTT::PrivacyTrackingDeveloperInfo info;
    std::string error;
    if (!Load(DefaultFile(), info, error)) {
        return error;
    }
    const std::string domain = Env("PELORIN_REGION_DOMAIN");
    const std::string caFile = Env("PELORIN_REGION_CA_FILE");
    if (!domain.empty() && !IsHost(domain)) {
        return "PELORIN_REGION_DOMAIN must be a host name (and port), without scheme or path";
    }
    // Each override stands alone: with only the domain set, the CA file still comes from the
    // settings file. Any earlier error returns before this point and keeps the previous settings.
    CurrentSlot() = QV::PTT::PrivacyTrackingDeveloperInfo(info.Name(), domain.empty() ? info.Domain() : domain,
                                                          info.PrivacyPolicyUrl(), info.TermsOfServiceUrl(),
                                                          caFile.empty() ? info.RegionCaFile() : caFile);
    return {};
}

const QV::PTT::PrivacyTrackingDeveloperInfo& BootSettings::Current() { return CurrentSlot(); }

void BootSettings::SetCurrent(QV::PTT::PrivacyTrackingDeveloperInfo info) { CurrentSlot() = std::move(info); }

} // namespace Boot
