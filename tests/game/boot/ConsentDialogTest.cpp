/*
 * Drives the default consent dialog without the consent flow around it: its captions, its answer,
 * its links and the texts built from the developer info. Show builds the dialog in a new scene and
 * sets both texts; presses then go through the UI by object path, and link clicks through a
 * hand-moved pointer. The Launch records what would be handed to the system's opener in `opened`
 * instead of starting anything, so the link tests compare that list. Waiting for an answer needs
 * real time to pass, which the tests provide with StepSeconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "engine/input/Pointer.h"
#include "game/boot/DialogLink.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "game/boot/DefaultDialog.h"
#include "game/boot/DefaultDialogTemplate.h"
#include "game/boot/PrivacyTrackingDeveloperInfo.h"
#include "tests/engine/ui/UiTestScene.h"
#include "tests/game/boot/BootTestSupport.h"

namespace {

using boottest::Launch;

/// The UI tests' hand-moved pointer, with a tap that takes two frames of the launch's scenes.
class HandPointer : public uitest::HandPointer {
public:
    // A click needs a frame that sees the button go down and a later one that sees it released at
    // the same place, hence a Step after each. Clearing `next` first keeps the release of an
    // earlier tap out of the new press.
    void Tap(test::SceneTestContext& context, glm::vec2 at)
    {
        next = {};
        next.position = at;
        next.pressed = true;
        next.held = true;
        context.Step();
        next.held = false;
        next.released = true;
        context.Step();
    }
};

class ConsentDialogTest : public ::testing::Test {
protected:
    // The texts are set before the Step, so the first frame already runs with them and a test can
    // look up captions and link positions straight away. The returned dialog belongs to the scene.
    QV::QVL::DefaultDialog& Show(Launch& launch, const std::string& message)
    {
        engine::Scene& scene = launch.context.CreateScene("Boot");
        engine::GameObject& root = QV::QVL::BuildDefaultDialog(scene);
        auto* dialog = root.GetComponent<QV::QVL::DefaultDialog>();
        dialog->SetText(message, info.GetDeveloperLinksText());
        launch.context.Step();
        return *dialog;
    }
    // Reads the label below the button, found by its path. The path has to exist, as the result of
    // the lookup is used unchecked.
    std::string Caption(Launch& launch, const char* button)
    {
        return launch.context.Scenes()
            .FindObject(std::string("ConsentDialog/Window/") + button + "/Label")
            ->GetComponent<engine::RichLabel>()
            ->Text();
    }

    test::LogCapture log;
    engine::PreferenceStore store;
    QV::PTT::PrivacyTrackingDeveloperInfo info{"Vantrel", "127.0.0.1:9", "https://example.com/privacy?a=1",
                                               "https://example.com/terms"};
};

TEST_F(ConsentDialogTest, ButtonCaptionsFollowTheSystemLanguage)
{
    // Japanese has its own captions; an unknown language and an empty one both get the English
    // ones.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"ja", "同意する", "同意しない"},
        {"en", "Agree", "Disagree"},
        {"", "Agree", "Disagree"},
        {"fr", "Agree", "Disagree"},
    };
    for (const auto& [language, agree, disagree] : cases) {
        SCOPED_TRACE(language);
        Launch launch(store);
        // The language is set before Show, because the captions are read after the dialog has been
        // built. The Launch destructor removes the override, so each row starts without one.
        engine::SystemLanguage::SetOverride(std::string(language));
        Show(launch, "Agree?");
        EXPECT_EQ(Caption(launch, "Agree"), agree);
        EXPECT_EQ(Caption(launch, "Disagree"), disagree);
    }
}

TEST_F(ConsentDialogTest, TheDialogAnswersOnceAndKeepsTheLastPress)
{
    Launch launch(store);
    QV::QVL::DefaultDialog& dialog = Show(launch, "Agree?");
    engine::Task<bool> first = dialog.WaitConsent();
    // Half a second covers several checks of the wait, so this shows that time alone does not
    // answer the dialog.
    launch.context.StepSeconds(0.5);
    EXPECT_FALSE(first.IsDone());
    ASSERT_TRUE(launch.ui->Click("ConsentDialog/Window/Disagree"));
    // The press is seen at the next check, at most 0.1 s away, so 0.2 s is enough.
    launch.context.StepSeconds(0.2);
    ASSERT_TRUE(first.IsSucceeded());
    EXPECT_FALSE(first.Result());
    // A later press changes only what a later wait reads, and that wait completes at once.
    ASSERT_TRUE(launch.ui->Click("ConsentDialog/Window/Agree"));
    engine::Task<bool> second = dialog.WaitConsent();
    ASSERT_TRUE(second.IsSucceeded());
    EXPECT_TRUE(second.Result());
}

// The wait looks for the answer every 0.1 s of real time, also while the game clock stands still:
// a press is taken at the next look, whichever wait it falls in.
TEST_F(ConsentDialogTest, AnAnswerIsTakenAtTheNextCheckEvenWithTheGameClockStopped)
{
    Launch launch(store);
    QV::QVL::DefaultDialog& dialog = Show(launch, "Agree?");
    launch.context.engine.SetTimeScale(0.0);
    engine::Task<bool> wait = dialog.WaitConsent();
    // Checks fall at about 0.1, 0.2 and 0.3 s, so the press below lands between two of them.
    launch.context.StepSeconds(0.35); // three checks have found nothing
    EXPECT_FALSE(wait.IsDone());
    ASSERT_TRUE(launch.ui->Click("ConsentDialog/Window/Agree"));
    // This brings the total to about 0.47 s, past the check due at 0.4 s. With a wait on the game
    // clock, which is scaled to zero, it would not complete.
    launch.context.StepSeconds(0.12);
    ASSERT_TRUE(wait.IsSucceeded());
    EXPECT_TRUE(wait.Result());
    launch.context.engine.SetTimeScale(1.0);
}

TEST_F(ConsentDialogTest, ClickingALinkOpensItAndClickingBesideOpensNothing)
{
    Launch launch(store);
    HandPointer pointer;
    launch.context.engine.SetPointerSource(&pointer);
    Show(launch, "Agree?");
    engine::GameObject* linksObject = launch.context.Scenes().FindObject("ConsentDialog/Window/DeveloperLinks");
    auto* links = linksObject->GetComponent<engine::RichLabel>();
    // Find a point over each link by scanning the label.
    const engine::UiRect rect = engine::RectTransform::SpaceOf(*linksObject).rect;
    // Keyed by the link's address. `emplace` keeps the first point found, so later points over the
    // same link change nothing.
    std::map<std::string, glm::vec2> points;
    // A negative x means that no point beside the links has been found yet.
    glm::vec2 beside{-1.0f};
    // The scan starts 2 units inside the rectangle and moves 8 across and 4 down, fine enough to
    // meet both lines of link text.
    for (float y = rect.min.y + 2.0f; y < rect.max.y; y += 4.0f) {
        for (float x = rect.min.x + 2.0f; x < rect.max.x; x += 8.0f) {
            const std::string link = links->LinkAt({x, y});
            if (!link.empty()) {
                points.emplace(link, glm::vec2(x, y));
            } else if (beside.x < 0.0f) {
                beside = {x, y};
            }
        }
    }
    // Checked before the taps, since `at` throws for a link the scan did not meet.
    ASSERT_EQ(points.size(), 2u);
    pointer.Tap(launch.context, points.at("https://example.com/terms"));
    pointer.Tap(launch.context, points.at("https://example.com/privacy?a=1"));
    pointer.Tap(launch.context, beside);
    EXPECT_EQ(launch.opened, (std::vector<std::vector<std::string>>{{"xdg-open", "https://example.com/terms"},
                                                                    {"xdg-open", "https://example.com/privacy?a=1"}}));
    launch.context.engine.SetPointerSource(nullptr);
}

// The message comes from the region endpoint, links and all: a click hands only a well-formed
// web address to the opener, exactly as the message has it.
TEST_F(ConsentDialogTest, LinksInTheRegionMessageReachTheOpenerOnlyWhenWellFormed)
{
    Launch launch(store);
    HandPointer pointer;
    launch.context.engine.SetPointerSource(&pointer);
    // Six links, of which only the first may open. Its parentheses, semicolon and ampersand are
    // accepted, so in the second link it is the dollar sign that is refused; the others fail for a
    // backtick, a scheme other than a web one, a leading dash or a bare path.
    Show(launch, "<link=https://example.com/w/A_(b);c&d=1>good</link>\n<link=https://example.com/$(id)>dollar</link>\n"
                 "<link=https://example.com/`id`>tick</link>\n<link=file:///etc/passwd>file</link>\n"
                 "<link=-oProxyCommand=x>dash</link>\n<link=/etc/passwd>path</link>");
    engine::GameObject* messageObject = launch.context.Scenes().FindObject("ConsentDialog/Window/Message");
    ASSERT_NE(messageObject, nullptr);
    auto* message = messageObject->GetComponent<engine::RichLabel>();
    const engine::UiRect rect = engine::RectTransform::SpaceOf(*messageObject).rect;
    std::map<std::string, glm::vec2> points;
    for (float y = rect.min.y + 2.0f; y < rect.max.y; y += 4.0f) {
        for (float x = rect.min.x + 2.0f; x < rect.max.x; x += 8.0f) {
            if (const std::string link = message->LinkAt({x, y}); !link.empty()) {
                points.emplace(link, glm::vec2(x, y));
            }
        }
    }
    // All six are found on the label, so a refusal happens at the click and not by hiding the
    // link.
    ASSERT_EQ(points.size(), 6u);
    for (const auto& [link, at] : points) {
        pointer.Tap(launch.context, at);
    }
    // The list holds the one address as a single argument, unchanged, so nothing is escaped or
    // split on the way.
    EXPECT_EQ(launch.opened, (std::vector<std::vector<std::string>>{{"xdg-open", "https://example.com/w/A_(b);c&d=1"}}));
    EXPECT_TRUE(log.Contains("Link refused"));
    launch.context.engine.SetPointerSource(nullptr);
}

TEST_F(ConsentDialogTest, ALinkThatIsNotAWebAddressIsRefused)
{
    Launch launch(store);
    QV::PTT::PrivacyTrackingDeveloperInfo bad{"V", "x", "javascript:alert(1)", "file:///etc/passwd"};
    engine::Scene& scene = launch.context.CreateScene("Boot");
    QV::QVL::BuildDefaultDialog(scene);
    auto* link = launch.context.Scenes().FindObject("ConsentDialog/Window/DeveloperLinks")->GetComponent<QV::QVL::DialogLink>();
    // Calls the handler directly, without a pointer, so the check is shown to sit in the handler
    // itself, whatever text the label holds.
    link->OnLinkClicked(bad.PrivacyPolicyUrl());
    link->OnLinkClicked(bad.TermsOfServiceUrl());
    EXPECT_TRUE(launch.opened.empty());
    EXPECT_TRUE(log.Contains("Link refused"));
}

TEST(PrivacyTrackingDeveloperInfoTest, FormatsReplaceTheThreeSpecifiersOnly)
{
    const QV::PTT::PrivacyTrackingDeveloperInfo info("Vantrel", "region.example", "https://p.example",
                                                     "https://t.example");
    // Both occurrences of %D_NAME% are replaced. The lower-case %d_name% and the unknown %OTHER%
    // stay as they are, so matching is exact and unknown specifiers are not removed.
    EXPECT_EQ(info.ApplyDeveloperInfoToDialogFormatText("%D_NAME%/%P_LINK%/%T_LINK%/%d_name%/%OTHER%/%D_NAME%"),
              "Vantrel/https://p.example/https://t.example/%d_name%/%OTHER%/Vantrel");
    EXPECT_EQ(info.GetDeveloperLinksText(),
              "<line-height=110%><b>Vantrel</b><size=80%>\n<link=https://t.example><#0000FF><u>Terms of "
              "Service</u></link>\n<link=https://p.example><#0000FF><u>Privacy Policy</u></link><#000>");
    const std::string url = info.TrackingUrl();
    ASSERT_EQ(url.rfind("https://region.example/apps/tracking/?nocache=", 0), 0u) << url;
    const std::string number = url.substr(std::string("https://region.example/apps/tracking/?nocache=").size());
    ASSERT_FALSE(number.empty());
    // No leading zeros: 5 ms gives "5" and not "005", while a plain "0" is allowed.
    EXPECT_TRUE(number == "0" || number.front() != '0') << number;
    EXPECT_LT(std::stoi(number), 1000);
    // The value is the millisecond part of the time the URL is built, in plain decimal.
    using std::chrono::microseconds;
    struct Moment {
        microseconds sinceEpoch;
        const char* nocache;
    };
    const std::chrono::system_clock::time_point epoch;
    // The microseconds are cut to whole milliseconds, not rounded. A time ending in 123'999 gives
    // 123 and not 124, and one ending in 9'999'500 gives 999, where rounding up would wrap to 0.
    // One ending in 7'005'000 leaves 5.
    for (const Moment& m : {Moment{microseconds(1'766'650'000'123'999), "123"}, Moment{microseconds(1'766'650'007'005'000), "5"},
                            Moment{microseconds(1'766'650'008'000'000), "0"}, Moment{microseconds(1'766'650'009'999'500), "999"}}) {
        EXPECT_EQ(info.TrackingUrlAt(epoch + m.sinceEpoch),
                  std::string("https://region.example/apps/tracking/?nocache=") + m.nocache);
    }
    EXPECT_NE(info.DebugTrackingUrl().find("&debug_area=FR"), std::string::npos);
}

} // namespace
