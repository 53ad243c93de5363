/*
 * Checks four small services against tables of inputs: the language taken from locale variables,
 * the query taken from a launch link, plugin calls by name, and the escaping of outside text for
 * the log. The language and plugin tests touch process-wide state, the environment and the plugin
 * registry, so they put back or unregister what they set. The link and escaping tests compare
 * returned text alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/LaunchUrl.h"
#include "engine/platform/Log.h"
#include "engine/platform/PluginBridge.h"
#include "engine/platform/SystemLanguage.h"

namespace {

/// Sets the locale variables for a test and restores them after.
class LocaleEnvironment {
public:
    // Starts a test with all four variables unset, whatever the machine's own locale is.
    LocaleEnvironment()
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied into a string before unsetenv, because the pointer from getenv
            // need not outlive a change to the environment. An empty optional records that the
            // variable was unset, which is not the same as set to an empty string.
            _saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~LocaleEnvironment()
    {
        for (const auto& [name, value] : _saved) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }
    // The order matters: the language test pairs these names by index with the four values of a
    // case.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> _saved;
};

TEST(SystemLanguageTest, TheLocaleEnvironmentNamesTheLanguage)
{
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* code;
    };
    // The first match wins in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG, and a list such as
    // "ja:en" gives its first entry, "ja". The C and POSIX locales, like no locale at all, give an
    // empty code.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "ja"},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "C.UTF-8", ""},
        {nullptr, nullptr, nullptr, "POSIX", ""},
        {nullptr, nullptr, nullptr, nullptr, ""},
        {nullptr, "ja_JP.UTF-8", nullptr, "en_US.UTF-8", "ja"},
        {nullptr, nullptr, "ja_JP", "en_US.UTF-8", "ja"},
        {"ja:en", nullptr, nullptr, "en_US.UTF-8", "ja"},
        {"ja", nullptr, nullptr, "C", ""}, // LANGUAGE does not apply under the C locale
        {nullptr, nullptr, nullptr, "JA_jp", "ja"},
    };
    // An override left by other code would hide the environment that this test sets.
    engine::SystemLanguage::SetOverride(std::nullopt);
    for (const Case& c : cases) {
        // Built anew for each case, so the variables of one row do not leak into the next.
        LocaleEnvironment environment;
        const char* values[] = {c.language, c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 4; ++i) {
            if (values[i]) {
                setenv(LocaleEnvironment::kNames[i], values[i], 1);
            }
        }
        SCOPED_TRACE(std::string(c.lang ? c.lang : "(no LANG)") + " / " + (c.language ? c.language : "-"));
        EXPECT_EQ(engine::SystemLanguage::Code(), c.code);
        EXPECT_EQ(engine::SystemLanguage::IsJapanese(), std::string(c.code) == "ja");
    }
}

TEST(LaunchUrlTest, TheParameterTextIsTheQueryOfTheGamesUrl)
{
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"pelorin://open?optout=1", "optout=1"},
        {"pelorin://open?a=1&optout=1&b", "a=1&optout=1&b"},
        {"PELORIN://open?optout=0", "optout=0"},
        {"pelorin://open?optout=1#frag", "optout=1"},
        {"pelorin://open#frag?optout=1", ""},
        {"pelorin://open?a=1#frag?optout=1", "a=1"},
        {"pelorin://open", ""},
        {"pelorin://?", ""},
        {"pelorin:open?optout=1", std::nullopt},
        {"pelorin:/open?optout=1", std::nullopt},
        {"https://open?optout=1", std::nullopt},
        {"pelorinx://open?optout=1", std::nullopt},
    };
    for (const auto& [url, text] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(engine::LaunchUrl::ParameterTextOf(url, "pelorin"), text);
    }
}

TEST(PluginBridgeTest, CallsReachRegisteredMethodsAndReleaseTheirHandle)
{
    engine::PluginBridge::RegisterStatic("test.Plugin", "Answer", [] { return std::string("42"); });
    engine::PluginBridge::RegisterStatic("test.Plugin", "Throws", []() -> std::string { throw std::runtime_error("x"); });
    {
        engine::PluginBridge::ClassHandle plugin("test.Plugin");
        EXPECT_EQ(plugin.CallStaticString("Answer"), "42");
        EXPECT_THROW(plugin.CallStaticString("Missing"), engine::PluginError);
        EXPECT_THROW(plugin.CallStaticString("Throws"), std::runtime_error);
        // The two calls that threw left the count at one: the handle belongs to the object, not to
        // a call, and is given back when the scope ends.
        EXPECT_EQ(engine::PluginBridge::OpenHandleCount(), 1);
    }
    EXPECT_EQ(engine::PluginBridge::OpenHandleCount(), 0);
    // The registry is static, so the test class would otherwise stay known to later tests in this
    // process.
    engine::PluginBridge::Unregister("test.Plugin");
    EXPECT_THROW(engine::PluginBridge::ClassHandle("test.Plugin").CallStaticString("Answer"), engine::PluginError);
}

} // namespace

namespace {

// Outside text goes into log lines through Printable: it stays one line and keeps every other byte.
TEST(PrintableTest, ControlCharactersAreEscapedAndTheRestKept)
{
    struct Case {
        std::string in;
        std::string out;
    };
    for (const Case& c : {Case{"optout=1", "optout=1"}, Case{"a=1\n[info] #QVL: Optin", "a=1\\n[info] #QVL: Optin"},
                          Case{"\t\r\x1b[31m", "\\t\\r\\u001b[31m"}, Case{std::string("a\0b", 3), "a\\u0000b"},
                          Case{"\x7f", "\\u007f"}, Case{"URLスキーム", "URLスキーム"}}) {
        EXPECT_EQ(engine::Printable(c.in), c.out) << c.in;
    }
}

} // namespace
