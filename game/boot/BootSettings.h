#pragma once

#include <filesystem>
#include <string>

#include "game/boot/PrivacyTrackingDeveloperInfo.h"

namespace Boot {

/// The boot scene's settings: the developer info of the consent dialog and the region endpoint,
/// from content/boot/consent.json. Two environment variables override the file for a developer
/// who runs the game against a local endpoint: PELORIN_REGION_DOMAIN (host[:port]) and
/// PELORIN_REGION_CA_FILE (a PEM file of CAs trusted for it).
class BootSettings {
public:
    /// content/boot/consent.json of the content folder (PELORIN_CONTENT_DIR, else the source tree's).
    static std::filesystem::path DefaultFile();

    /// Reads and checks a settings file. On failure returns false and `error` names the file and
    /// the field.
    static bool Load(const std::filesystem::path& file, QV::PTT::PrivacyTrackingDeveloperInfo& out, std::string& error);

    /// Loads DefaultFile() into Current(); the error of a bad file, or empty.
    static std::string LoadDefault();
    /// The settings the boot scene uses (the file's values with the environment's overrides).
    static const QV::PTT::PrivacyTrackingDeveloperInfo& Current();
    static void SetCurrent(QV::PTT::PrivacyTrackingDeveloperInfo info);
};

} // namespace Boot
