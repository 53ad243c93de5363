/*
 * Runs the launch URL handler against a memory store and checks what an optout parameter leaves
 * behind. A Launch sets the parameter text, MakeHandler puts the handler into a scene, and the
 * outcome is read from two preference keys and from the captured log. The first test calls the
 * check directly; the other two go through pause and resume, where the parameter is read a second
 * time. The store and the log belong to the fixture and so outlive each Launch.
 */
#include <gtest/gtest.h>

#include "engine/platform/Log.h"
#include "engine/platform/GameAnalyticsSdk.h"
#include "game/boot/UrlParameterHandler.h"
#include "tests/game/boot/BootTestSupport.h"

namespace {

using boottest::Launch;
using boottest::Prefs;

class UrlParameterTest : public ::testing::Test {
protected:
    QV::PTT::UrlParameterHandler& MakeHandler(Launch& launch)
    {
        engine::Scene& scene = launch.context.CreateScene("Boot");
        return scene.CreateObject("UrlParameterHandler").AddComponent<QV::PTT::UrlParameterHandler>();
    }
    test::LogCapture log;
    engine::PreferenceStore store;
};

// For duplicate keys the last one wins, so "optout=1&optout=0" stores 1. Approval is the inverse
// of the parameter: exactly "1" stores 0, while any other value, even an empty one or " 1", stores
// 1. A wrong case, a missing "=" or a second "=" leaves the key unrecognised and both preferences
// absent.
TEST_F(UrlParameterTest, TheOptoutKeyDecidesTheStoredAnswer)
{
    struct Case {
        const char* text;
        int approval; // -1: nothing stored
        bool marked;
        const char* line; // nullptr: neither line
        bool blank = false; // no change, not even the log line
    };
    const Case cases[] = {
        {"optout=1", 0, true, "#QVL: Optout"},
        {"optout=0", 1, true, "#QVL: Optin"},
        {"optout=1&optout=0", 1, true, "#QVL: Optin"},
        {"optout=0&optout=1", 0, true, "#QVL: Optout"},
        {"a=1&optout=1&b", 0, true, "#QVL: Optout"},
        {"&&optout=1&", 0, true, "#QVL: Optout"},
        {"optout=", 1, true, "#QVL: Optin"},
        {"optout= 1", 1, true, "#QVL: Optin"},
        {"OPTOUT=1", -1, false, nullptr},
        {"optout", -1, false, nullptr},
        {"optout=1=1", -1, false, nullptr},
        {"a=1&b=2", -1, false, nullptr},
        {"", -1, false, nullptr, true},
        {" \t ", -1, false, nullptr, true},
        {"\u3000\u00a0\u2003\u2028\ufeff", -1, false, nullptr, true},
        {"optout=1\n#QVL: Optout", 1, true, "#QVL: Optin"},  // a newline in the value: not "1", and one log line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // The store is shared by all cases, so an answer kept from the previous one would hide a
        // case that stores nothing.
        store.DeleteAll();
        Launch launch(store, c.text);
        QV::PTT::UrlParameterHandler& handler = MakeHandler(launch);
        // Lines logged while the launch and the handler were set up are left out of the
        // comparison.
        const std::size_t linesBefore = log.Lines().size();
        handler.CheckUrlParameter();
        EXPECT_EQ(store.GetInt(Prefs::TrackingApprovedPlayerPrefsKey, -1), c.approval);
        EXPECT_EQ(store.HasKey(Prefs::ConsentDialogShownPlayerPrefsKey), c.marked);
        std::vector<std::string> lines;
        for (std::size_t i = linesBefore; i < log.Lines().size(); ++i) {
            if (log.Lines()[i].second.rfind("#QVL", 0) == 0) {
                lines.push_back(log.Lines()[i].second);
            }
        }
        std::vector<std::string> expected;
        if (!c.blank) {
            expected.push_back(std::string("#QVL: URLスキーム起動 : ") + engine::Printable(c.text));
        }
        if (c.line) {
            expected.push_back(c.line);
        }
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(UrlParameterTest, AResumeReadsTheUrlAgainButLeavesTheServicesAlone)
{
    Launch launch(store);
    QV::PTT::UrlParameterHandler& handler = MakeHandler(launch);
    launch.context.Step();
    // Its object survives scene loads.
    EXPECT_EQ(&handler.gameObject().GetScene(), &launch.context.Scenes().PersistentScene());
    engine::GameAnalyticsSdk::SetEnabledEventSubmission(true);

    // The text changes only after the first frame, so the 0 found later can only come from the
    // reading on resume.
    engine::LaunchUrl::SetParameterText("optout=1");
    launch.context.engine.SetPaused(true);
    EXPECT_FALSE(store.HasKey(Prefs::ConsentDialogShownPlayerPrefsKey)); // a pause reads nothing
    launch.context.engine.SetPaused(false);
    EXPECT_EQ(store.GetInt(Prefs::TrackingApprovedPlayerPrefsKey, -1), 0);
    EXPECT_TRUE(Prefs::ConsentDialogShown());
    // Submission was switched on by hand above and is still on after the opt-out was stored, which
    // shows that a resume does not touch the service.
    EXPECT_TRUE(engine::GameAnalyticsSdk::EventSubmissionEnabled());
    EXPECT_EQ(handler.CheckCount(), 1);
}

TEST_F(UrlParameterTest, AFailingBridgeOnResumeIsLoggedAndChangesNothing)
{
    Launch launch(store, "optout=1");
    MakeHandler(launch);
    // With the plugin class gone the read throws. The handle count of 0 checks that the failed
    // call left no handle open.
    engine::PluginBridge::Unregister(QV::PTT::AndroidUrlParameterHandler::PluginClassName);
    EXPECT_THROW(QV::PTT::AndroidUrlParameterHandler::GetUrlParameter(), engine::PluginError);
    EXPECT_EQ(engine::PluginBridge::OpenHandleCount(), 0);
    launch.context.engine.SetPaused(true);
    launch.context.engine.SetPaused(false);
    EXPECT_TRUE(log.Contains("could not be read on resume"));
    // The launch text was "optout=1", so a read that had worked would have stored 0 here.
    EXPECT_FALSE(store.HasKey(Prefs::TrackingApprovedPlayerPrefsKey));
}

} // namespace
