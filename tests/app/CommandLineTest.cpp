/*
 * Checks how the command line parser turns a list of arguments into options or an error text. Each
 * test passes its list straight to ParseCommandLine, with no program name in front, and shares
 * nothing with the others. An empty error means the list was accepted, so the tests settle that
 * before they read the options.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

TEST(CommandLineTest, BadArgumentsAreRefusedWithAReason)
{
    // Besides missing and malformed values, some rows hold parts that are fine alone but refused
    // together: two run modes, a frame count with a duration, or a launch URL that is not first.
    // In the size rows both numbers must be positive, and 99999 is refused as too large.
    const std::vector<std::vector<std::string>> cases = {
        {"--frames"},         {"--frames", "0"},      {"--frames", "-3"},     {"--frames", "2x"},
        {"--seconds", "abc"}, {"--seconds", "0"},     {"--seconds", "nan"},   {"--seconds", "inf"},
        {"--scene"},          {"--scene", ""},        {"--data-dir"},         {"--replay"},
        {"--dump"},           {"--events"},           {"--screenshot"},       {"--url"},
        {"--bogus"},          {"extra"},              {"--headless", "--offscreen"},
        {"--frames", "3", "--seconds", "1"},          {"--headless", "pelorin://x?optout=1"},
        {"--size"},           {"--size", "1080"},     {"--size", "0x1920"},   {"--size", "1080x"},
        {"--size", "x1920"},  {"--size", "1080x-5"},  {"--size", "99999x10"},
    };
    for (const auto& arguments : cases) {
        const app::ParseResult result = app::ParseCommandLine(arguments);
        EXPECT_FALSE(result.error.empty()) << arguments[0];
    }
}

TEST(CommandLineTest, GoodArguments)
{
    const app::ParseResult result = app::ParseCommandLine(
        {"--headless", "--scene", "Game", "--frames", "120", "--data-dir", "/tmp/x", "--events", "e.jsonl",
         "--dump", "d.json", "--replay", "r.json", "--url", "optout=1"});
    ASSERT_TRUE(result.error.empty()) << result.error;
    const app::Options& o = result.options;
    EXPECT_EQ(o.mode, app::RunMode::Headless);
    EXPECT_EQ(o.scene, "Game");
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.url, "optout=1");
    EXPECT_FALSE(o.debug);
    EXPECT_FALSE(o.verbose);
    // Without --size the width stays 0, which tells "not given" apart from a real size, since a
    // given 0 is refused.
    EXPECT_EQ(o.width, 0);

    const app::ParseResult player = app::ParseCommandLine({"--debug", "--verbose", "--size", "1080x2520"});
    ASSERT_TRUE(player.error.empty()) << player.error;
    EXPECT_TRUE(player.options.debug);
    EXPECT_TRUE(player.options.verbose);
    EXPECT_EQ(player.options.width, 1080);
    EXPECT_EQ(player.options.height, 2520);

    const app::ParseResult seconds = app::ParseCommandLine({"--offscreen", "--seconds", "2.5"});
    ASSERT_TRUE(seconds.error.empty());
    EXPECT_EQ(seconds.options.mode, app::RunMode::Offscreen);
    // The duration is dereferenced, so the check for an empty error has to stop the test first.
    EXPECT_DOUBLE_EQ(*seconds.options.seconds, 2.5);
}

TEST(CommandLineTest, LaunchUrlAsFirstArgumentGivesItsParameters)
{
    const app::ParseResult result = app::ParseCommandLine({"pelorin://open?a=1&optout=1", "--headless"});
    ASSERT_TRUE(result.error.empty()) << result.error;
    // Only what follows the question mark is kept, joined by its ampersands and not split into
    // pairs.
    EXPECT_EQ(result.options.url, "a=1&optout=1");
    // An explicit --url wins over the link.
    const app::ParseResult both = app::ParseCommandLine({"pelorin://open?optout=1", "--url", "optout=0"});
    EXPECT_EQ(both.options.url, "optout=0");
}

TEST(CommandLineTest, LaunchUrlsAndUrlTextsAreCheckedWithAClearError)
{
    struct Case {
        std::vector<std::string> arguments;
        // Compared only in accepted rows. A link without a query must give an empty text here, not
        // an absent one.
        std::optional<std::string> url;
        const char* errorPart; // nullptr: accepted
    };
    // The accepted rows show that a fragment is cut off ("optout=1#top" gives "optout=1"), that
    // the scheme may be in capitals and that a repeated key is passed on unchanged. The refused
    // ones need both slashes after the colon.
    const Case cases[] = {
        {{"pelorin://open?optout=1#top"}, "optout=1", nullptr},
        {{"pelorin://open"}, "", nullptr},
        {{"PELORIN://open?a=1"}, "a=1", nullptr},
        {{"--url", ""}, "", nullptr},
        {{"--url", "optout=1&optout=0"}, "optout=1&optout=0", nullptr},
        {{"pelorin:open?optout=1"}, std::nullopt, "bad launch URL"},
        {{"pelorin:/open?optout=1"}, std::nullopt, "bad launch URL"},
        {{"--headless", "pelorin://open?optout=1"}, std::nullopt, "must be the first argument"},
        {{"--url", "a", "--url", "b"}, std::nullopt, "--url is given twice"},
        {{"--url"}, std::nullopt, "--url needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const app::ParseResult result = app::ParseCommandLine(c.arguments);
        if (c.errorPart) {
            // Matches only a part of the message, so the wording around it may change.
            EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << result.error;
        } else {
            EXPECT_TRUE(result.error.empty()) << result.error;
            EXPECT_EQ(result.options.url, c.url);
        }
    }
}

} // namespace
