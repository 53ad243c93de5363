/*
 * Applies JSON objects to the static game settings and checks both the values and the error text.
 * An empty string means success; otherwise the text names the source and the first bad field, and
 * no setting changes.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/core/GameSettings.h"
#include "game/core/GameSettingsOverrides.h"

namespace {

class GameSettingsOverridesTest : public ::testing::Test {
protected:
    // The settings are static and shared by the whole process, so they are reset on both sides of
    // each test to keep values from leaking into others.
    void SetUp() override { Core::GameSettings::Reset(); }
    void TearDown() override { Core::GameSettings::Reset(); }
};

TEST_F(GameSettingsOverridesTest, SetsFieldsByName)
{
    const auto settings = nlohmann::json::parse(R"({"Jump": true, "MagmaSpeed": 4.5, "StageIndex": 3, "SlowFall": true})");
    EXPECT_EQ(Core::ApplyGameSettings(settings), "");
    EXPECT_TRUE(Core::GameSettings::Jump);
    EXPECT_FLOAT_EQ(Core::GameSettings::MagmaSpeed, 4.5f);
    EXPECT_EQ(Core::GameSettings::StageIndex, 3);
    EXPECT_TRUE(Core::GameSettings::SlowFall);
}

TEST_F(GameSettingsOverridesTest, FirstProblemIsNamedAndNothingChanges)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Several cases put a valid "Jump" beside a bad field. The JSON library keeps keys sorted, so
    // "Jump" comes first, and applying fields while still checking would leave it set. The number
    // 1e300 is finite as a double but does not fit a float, and 99999999999 does not fit a 32-bit
    // integer.
    const Case cases[] = {
        {R"([true])", "r.json: must be an object of game settings by name"},
        {R"({"Jump": true, "Jumpy": 1})", "r.json.Jumpy: unknown setting"},
        {R"({"Jump": 1})", "r.json.Jump: must be true or false"},
        {R"({"Jump": true, "MagmaSpeed": "fast"})", "r.json.MagmaSpeed: must be a finite number"},
        {R"({"Jump": true, "JumpPower": 1e300})", "r.json.JumpPower: must be a finite number"},
        {R"({"StageIndex": 1.5})", "r.json.StageIndex: must be a whole number"},
        {R"({"StageIndex": 99999999999})", "r.json.StageIndex: must be a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string error = Core::ApplyGameSettings(nlohmann::json::parse(c.text), "r.json");
        // Searching backwards from position 0 can match only at the start, so this compares a
        // prefix and the message may go on after it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_FALSE(Core::GameSettings::Jump);
        EXPECT_EQ(Core::GameSettings::MagmaSpeed, 0.0f);
        EXPECT_EQ(Core::GameSettings::StageIndex, 0);
    }
}

} // namespace
