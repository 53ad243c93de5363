/*
 * Runs one table of links through UrlOpener in two ways: with a launcher function that records the
 * argument list, and with a real helper program that writes its arguments to a file. Both compare
 * what arrives with the link byte for byte and check that a refused link starts nothing. The
 * launcher is process-wide state, so tests that replace it set an empty one before they end, which
 * brings back the real start. Further tests look at the log lines for refusals and failed starts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <unistd.h>

#include "engine/platform/UrlOpener.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace std::string_literals;

/// Links and whether they may be opened: the well-formed web addresses, and what a link taken
/// from a region answer or a content file might hold instead.
struct LinkCase {
    std::string url;
    // The expected result of both IsOpenable and Open for this link.
    bool opens;
};

std::vector<LinkCase> LinkCases()
{
    const std::string base = "https://example.com/";
    // The two long rows sit on the length limit: the 20 bytes of base plus filler make exactly
    // MaxUrlBytes, which opens, and one more byte is refused. The row with a NUL needs the s
    // suffix, because a plain literal would end at the NUL and become an ordinary address that
    // opens.
    return {
        {"https://example.com/privacy", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a?b=c&d=%20#top", true},
        {"https://user@example.com:8443/x", true},
        {"https://[::1]:8443/", true},
        {"https://127.0.0.1/terms", true},
        // Characters a shell would act on but a URL may hold: they arrive as they are.
        {"https://en.example.org/wiki/Foo_(bar);v=1&w=*!~", true},
        {base + std::string(engine::UrlOpener::MaxUrlBytes - base.size(), 'a'), true},
        {base + std::string(engine::UrlOpener::MaxUrlBytes - base.size() + 1, 'a'), false},
        {"https://example.com/$(touch%20pwned)", false},
        {"https://example.com/${IFS}", false},
        {"https://example.com/`id`", false},
        {"https://example.com/\"quoted\"", false},
        {"https://example.com/'quoted'", false},
        {"https://example.com/a b", false},
        {"https://exa mple.com/", false},
        {" https://example.com/", false},
        {"https://example.com/ ", false},
        {"-https://example.com/", false},
        {"--help", false},
        {"file:///etc/passwd", false},
        {"FILE:/etc/passwd", false},
        {"/etc/passwd", false},
        {"./privacy.html", false},
        {"example.com", false},
        {"javascript:alert(1)", false},
        {"mailto:a@example.com", false},
        {"", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:443/", false},
        {"https://example.com:80a/", false},
        {"https://[::1/", false},
        {"https://example.com/a[1]", false},
        {"https://example.com/#a#b", false},
        {"https://example.com/%zz", false},
        {"https://example.com/%4", false},
        {"https://example.com\\@evil.example/", false},
        {"https://example.com/\n--flag", false},
        {"https://example.com/\r\nX-Injected: 1", false},
        {"https://example.com/\tx", false},
        {"https://example.com/\x7f", false},
        {"https://example.com/\0x"s, false},
        {"https://example.com/\xE3\x81\x82", false},
    };
}

TEST(UrlOpenerTest, OnlyWellFormedWebAddressesReachTheOpenerAsOneArgument)
{
    test::LogCapture log;
    std::vector<std::vector<std::string>> started;
    // The function holds a reference to the local list, so it must be taken out again before the
    // test returns.
    engine::UrlOpener::SetLauncher([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    for (const LinkCase& c : LinkCases()) {
        // The trace is cut to 80 bytes, since two of the links are as long as the limit or longer.
        SCOPED_TRACE(c.url.substr(0, 80));
        started.clear();
        EXPECT_EQ(engine::UrlOpener::IsOpenable(c.url), c.opens);
        EXPECT_EQ(engine::UrlOpener::Open(c.url), c.opens);
        if (c.opens) {
            // One start with two arguments: the program's name and the unchanged link. A link
            // split at a space or started twice would not match.
            EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{"xdg-open", c.url}}));
        } else {
            EXPECT_TRUE(started.empty());
        }
    }
    EXPECT_TRUE(log.Contains("Link refused"));
    engine::UrlOpener::SetLauncher({});
}

TEST(UrlOpenerTest, ARefusedLinkIsLoggedOnOneShortLine)
{
    test::LogCapture log;
    EXPECT_FALSE(engine::UrlOpener::Open("https://example.com/\nERROR forged line"));
    EXPECT_FALSE(engine::UrlOpener::Open("https://example.com/" + std::string(5000, 'a') + " "));
    // One line for each refused link, although the first link holds a newline of its own.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].second.find('\n'), std::string::npos);
    // The newline is shown as the four characters \x0A, so the text after it cannot pass for a log
    // line of its own.
    EXPECT_NE(log.Lines()[0].second.find("\\x0A"), std::string::npos) << log.Lines()[0].second;
    EXPECT_LT(log.Lines()[1].second.size(), 400u);
    // The size named is that of the whole link, 20 + 5000 + 1 = 5021 bytes, while the logged line
    // stays below 400 characters.
    EXPECT_NE(log.Lines()[1].second.find("5021 bytes"), std::string::npos) << log.Lines()[1].second;
}

TEST(UrlOpenerTest, AnOpenerThatCannotStartIsReported)
{
    test::LogCapture log;
    engine::UrlOpener::SetLauncher([](const std::vector<std::string>&) { return false; });
    // The link itself is well formed, so the false comes from the launcher's answer.
    EXPECT_FALSE(engine::UrlOpener::Open("https://example.com"));
    EXPECT_TRUE(log.Contains("could not be started"));
    engine::UrlOpener::SetLauncher({});
}

/// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : _name(name)
    {
        if (const char* old = std::getenv(name)) {
            // Copied before setenv below, which may make the pointer from getenv invalid.
            _old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (_old) {
            ::setenv(_name, _old->c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }

private:
    // Kept as a pointer, so the name must outlive the object; the uses here pass string literals.
    const char* _name;
    std::optional<std::string> _old;
};

/// The real start of the opener program, with a recording program in place of xdg-open: what
/// reaches it is exactly the link, as its one argument, and nothing a link holds runs.
TEST(UrlOpenerTest, TheOpenerProgramGetsTheLinkByteForByte)
{
    test::LogCapture log;
    const auto folder = test::ProcessTempDir() / ("pelorin-opener-" + std::to_string(::getpid()));
    // Records left by an earlier run with the same process id would look like programs started by
    // this one.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder); // where a command slipped through a shell would write "pwned"
    ScopedEnv opener("PELORIN_URL_OPENER", PELORIN_FAKE_URL_OPENER);
    // An empty function selects the real start, which takes its program from the variable set
    // above.
    engine::UrlOpener::SetLauncher({});

    const std::vector<LinkCase> cases = LinkCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each link gets a file named after its index, so the records of several programs cannot
        // mix and a refused link can be told by its missing file.
        ScopedEnv record("PELORIN_FAKE_OPENER_LOG", (folder / ("argv-" + std::to_string(i))).string());
        EXPECT_EQ(engine::UrlOpener::Open(cases[i].url), cases[i].opens) << cases[i].url.substr(0, 80);
    }
    const auto readAll = [](const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!cases[i].opens) {
            continue;
        }
        SCOPED_TRACE(cases[i].url.substr(0, 80));
        const auto path = folder / ("argv-" + std::to_string(i));
        // The started program runs on its own, so the test polls for up to 10 seconds. The record
        // is renamed into place when finished, so once the file exists it is whole.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The recorder ends each argument with a NUL, so a second argument or a changed byte would
        // make the contents differ. If the wait ran out, the file reads as empty and this fails.
        EXPECT_EQ(readAll(path), cases[i].url + '\0');
    }
    // Every accepted link has been recorded by now; a refused one never started the program.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!cases[i].opens) {
            EXPECT_FALSE(std::filesystem::exists(folder / ("argv-" + std::to_string(i)))) << cases[i].url.substr(0, 80);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
    // The process leaves the folder before it is removed, so that later code does not run in a
    // deleted directory.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

} // namespace
