#include <gtest/gtest.h>

#include "engine/platform/UrlOpener.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(UrlOpenerTest, OnlyWellFormedWebAddressesReachTheOpenerAsOneArgument)
{
    test::LogCapture log;
    std::vector<std::vector<std::string>> started;
    engine::UrlOpener::SetLauncher([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/privacy", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a?b=c&d=%20#top", true},
        {"https://user@example.com:8443/x", true},
        {"https://[::1]:8443/", true},
        {"https://", false},
        {"https:///path", false},
        {"https://:443/", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mailto:a@example.com", false},
        {"example.com", false},
        {"", false},
        {"https://example.com/a b", false},
        {"https://example.com/\"quoted\"", false},
        {"https://example.com/`id`", false},
        {"https://example.com/\n--flag", false},
        {"https://example.com/\xE3\x81\x82", false},
    };
    for (const auto& [url, opens] : cases) {
        SCOPED_TRACE(url);
        started.clear();
        EXPECT_EQ(engine::UrlOpener::IsOpenable(url), opens);
        EXPECT_EQ(engine::UrlOpener::Open(url), opens);
        if (opens) {
            EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{"xdg-open", url}}));
        } else {
            EXPECT_TRUE(started.empty());
        }
    }
    EXPECT_TRUE(log.Contains("Link refused"));
    engine::UrlOpener::SetLauncher({});
}

TEST(UrlOpenerTest, AnOpenerThatCannotStartIsReported)
{
    test::LogCapture log;
    engine::UrlOpener::SetLauncher([](const std::vector<std::string>&) { return false; });
    EXPECT_FALSE(engine::UrlOpener::Open("https://example.com"));
    EXPECT_TRUE(log.Contains("could not be started"));
    engine::UrlOpener::SetLauncher({});
}

} // namespace
