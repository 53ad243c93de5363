/*
 * Checks how the developer settings of the consent dialog are read, from the shipped JSON file,
 * from malformed files and with environment overrides. Load reports failure by returning false and
 * filling an error text, while LoadDefault returns the error text itself, empty on success, and
 * makes the result readable through Current. The environment is shared by the whole process, so
 * the test that changes it also puts it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>

#include "game/boot/BootSettings.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(BootSettingsTest, TheShippedFileIsGood)
{
    QV::PTT::PrivacyTrackingDeveloperInfo info;
    std::string error;
    ASSERT_TRUE(Boot::BootSettings::Load(fs::path(PELORIN_SOURCE_DIR) / "content/boot/consent.json", info, error))
        << error;
    EXPECT_FALSE(info.Name().empty());
    // Position 0 makes this a prefix check, because the number after `nocache=` changes with the
    // time of the call.
    EXPECT_EQ(info.TrackingUrl().rfind("https://" + info.Domain() + "/apps/tracking/?nocache=", 0), 0u);
}

TEST(BootSettingsTest, ABadFileNamesItsFieldAndTheFile)
{
    const fs::path file = test::ProcessTempDir() / "pelorin-boot-settings-test.json";
    const std::string good = R"("developerName": "V", "privacyPolicyUrl": "https://p.example", "termsOfServiceUrl": "https://t.example")";
    const std::pair<std::string, const char*> cases[] = {
        {"not json", "not a JSON object"},
        {"[1]", "not a JSON object"},
        {"{" + good + "}", "\"domain\" is missing"},
        {"{" + good + R"(, "domain": 5})", "\"domain\" must be a string"},
        {"{" + good + R"(, "domain": "https://region.example"})", "\"domain\" must be a host name"},
        {"{" + good + R"(, "domain": "region.example/path"})", "\"domain\" must be a host name"},
        {R"({"developerName": "V", "domain": "r.example", "privacyPolicyUrl": "javascript:x", "termsOfServiceUrl": "https://t.example"})",
         "\"privacyPolicyUrl\" must be an http or https URL"},
        {"{" + good + R"(, "domain": "r.example", "regionCaFile": 1})", "\"regionCaFile\" must be a string"},
    };
    for (const auto& [text, errorPart] : cases) {
        SCOPED_TRACE(text);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load opens the file.
        std::ofstream(file, std::ios::trunc) << text;
        QV::PTT::PrivacyTrackingDeveloperInfo info;
        std::string error;
        EXPECT_FALSE(Boot::BootSettings::Load(file, info, error));
        EXPECT_NE(error.find(errorPart), std::string::npos) << error;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    }
    // Removing the file turns the same path into the case of a file that cannot be read.
    fs::remove(file);
    QV::PTT::PrivacyTrackingDeveloperInfo info;
    std::string error;
    EXPECT_FALSE(Boot::BootSettings::Load(file, info, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(BootSettingsTest, TheEnvironmentPointsTheRequestAtALocalEndpoint)
{
    const char* before = std::getenv("PELORIN_REGION_DOMAIN");
    // The value is copied, since the pointer from getenv may no longer be valid after setenv.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("PELORIN_REGION_DOMAIN", "127.0.0.1:8443", 1);
    setenv("PELORIN_REGION_CA_FILE", "/tmp/ca.pem", 1);
    EXPECT_EQ(Boot::BootSettings::LoadDefault(), "");
    EXPECT_EQ(Boot::BootSettings::Current().Domain(), "127.0.0.1:8443");
    EXPECT_EQ(Boot::BootSettings::Current().RegionCaFile(), "/tmp/ca.pem");
    // The override goes through the host name rule as well: a scheme in front makes LoadDefault
    // return an error.
    setenv("PELORIN_REGION_DOMAIN", "http://127.0.0.1", 1);
    EXPECT_NE(Boot::BootSettings::LoadDefault(), "");
    if (saved) {
        setenv("PELORIN_REGION_DOMAIN", saved->c_str(), 1);
    } else {
        unsetenv("PELORIN_REGION_DOMAIN");
    }
    unsetenv("PELORIN_REGION_CA_FILE");
}

} // namespace
