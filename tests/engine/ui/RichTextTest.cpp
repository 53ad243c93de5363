/*
 * Checks how marked-up text becomes styled runs, and how links in those runs are found and clicked
 * on a label. The parsing tests need no scene: they feed strings to RichText::Parse and compare
 * the result with expected runs built by the small style helpers. The link tests put a label on a
 * canvas, turn a character's cell into a screen point, and use such points both for LinkAt and for
 * pointer events. The same link checks run with the default font and with the box metric, so they
 * find link text by character instead of by coordinates.
 */
#include <gtest/gtest.h>

#include "engine/ui/Font.h"
#include "engine/ui/RichLabel.h"
#include "engine/ui/RichText.h"
#include "tests/engine/ui/UiTestScene.h"

namespace {

using engine::RichText;
using engine::TextRun;
using engine::TextStyle;

TextStyle Plain() { return {}; }
TextStyle Bold()
{
    TextStyle s;
    s.bold = true;
    return s;
}
TextStyle Underlined()
{
    TextStyle s;
    s.underline = true;
    return s;
}
TextStyle Sized(float scale)
{
    TextStyle s;
    s.sizeScale = scale;
    return s;
}
TextStyle LineHeight(float scale)
{
    TextStyle s;
    s.lineHeightScale = scale;
    return s;
}
// Takes a base style so that attributes can be stacked: Colored(red, Bold()) is what text inside
// both a bold and a colour tag must carry.
TextStyle Colored(glm::vec4 color, TextStyle s = {})
{
    s.color = color;
    return s;
}
TextStyle Linked(std::string id, TextStyle s = {})
{
    s.link = std::move(id);
    return s;
}

struct ParseCase {
    const char* markup;
    std::vector<TextRun> runs;
};

TEST(RichTextParse, MarkupToRuns)
{
    const glm::vec4 red(1, 0, 0, 1);
    const glm::vec4 green(0, 1, 0, 1);
    // The nested cases fix how styles combine. An inner tag replaces a value of the same kind, so
    // 50% inside 200% gives 0.5, not 1.0, and closing it brings 2.0 back. With bold opened twice,
    // the first closing tag leaves the text bold, and x and y join into one run because their
    // styles are equal. Three colour digits are each doubled (f00 is ff0000), and a fourth pair is
    // alpha: 80 is 128 / 255.
    const std::vector<ParseCase> cases = {
        {"", {}},
        {"plain text", {{"plain text", Plain()}}},
        {"a<b>bold</b>c", {{"a", Plain()}, {"bold", Bold()}, {"c", Plain()}}},
        {"<B>upper</B>", {{"upper", Bold()}}},
        {"<u>under</u>", {{"under", Underlined()}}},
        {"<size=150%>big</size>", {{"big", Sized(1.5f)}}},
        {"<line-height=80%>tight</line-height>", {{"tight", LineHeight(0.8f)}}},
        {"<color=#f00>r</color>", {{"r", Colored(red)}}},
        {"<color=#00FF00>g</color>", {{"g", Colored(green)}}},
        {"<colour=#00ff0080>half</colour>", {{"half", Colored({0, 1, 0, 128.0f / 255.0f})}}},
        {"<color=\"#f00\">q</color>", {{"q", Colored(red)}}},
        {"Read the <link=privacy>Privacy Policy</link>.",
         {{"Read the ", Plain()}, {"Privacy Policy", Linked("privacy")}, {".", Plain()}}},
        {"<link=\"terms\"><u>Terms</u></link>", {{"Terms", Linked("terms", Underlined())}}},
        {"<b>x<color=#f00>y</color>z</b>", {{"x", Bold()}, {"y", Colored(red, Bold())}, {"z", Bold()}}},
        {"<size=200%>a<size=50%>b</size>c</size>", {{"a", Sized(2.0f)}, {"b", Sized(0.5f)}, {"c", Sized(2.0f)}}},
        {"<b><b>x</b>y</b>z", {{"xy", Bold()}, {"z", Plain()}}},
        {"one<br>two", {{"one\ntwo", Plain()}}},
        // Tags left open run to the end.
        {"<b>unclosed", {{"unclosed", Bold()}}},
        // Unknown and malformed tags are shown as they are.
        {"<blink>x</blink>", {{"<blink>x</blink>", Plain()}}},
        {"</b>stray", {{"</b>stray", Plain()}}},
        {"<color=#12>x</color>", {{"<color=#12>x</color>", Plain()}}},
        {"<color=red>x</color>", {{"<color=red>x</color>", Plain()}}},
        {"<color=#ggg>x", {{"<color=#ggg>x", Plain()}}},
        {"<size=abc%>x", {{"<size=abc%>x", Plain()}}},
        {"<size=150>x", {{"<size=150>x", Plain()}}},
        {"<size=-50%>x", {{"<size=-50%>x", Plain()}}},
        {"<size=0%>x", {{"<size=0%>x", Plain()}}},
        {"<link=>x</link>", {{"<link=>x</link>", Plain()}}},
        {"<b=1>x", {{"<b=1>x", Plain()}}},
        {"<>", {{"<>", Plain()}}},
        {"a < b", {{"a < b", Plain()}}},
        {"a <b and <b>c</b>", {{"a <b and ", Plain()}, {"c", Bold()}}},
        {"trailing <", {{"trailing <", Plain()}}},
        {"<u>x</b>y</u>", {{"x</b>y", Underlined()}}},
        // The short colour form, as the consent dialog's developer links use it.
        {"<#f00>r</color>n", {{"r", Colored(red)}, {"n", Plain()}}},
        {"<#00FF00>g<#000>k", {{"g", Colored(green)}, {"k", Colored({0, 0, 0, 1})}}},
        {"<#12>x", {{"<#12>x", Plain()}}},
        {"<#>x", {{"<#>x", Plain()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        const auto runs = RichText::Parse(c.markup);
        // Stops the test on a wrong count, since the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << "run " << i;
            EXPECT_TRUE(runs[i].style == c.runs[i].style) << "style of run " << i << " (" << runs[i].text << ")";
        }
    }
}

TEST(RichTextParse, InvalidUtf8AndDeepNestingDoNotCrash)
{
    // Ends in two bytes of a three-byte character, so a broken sequence stands right before the
    // first tag of the loop.
    std::string markup = "\xff\xfe<b>\xe3\x81";
    for (int i = 0; i < 2000; ++i) {
        markup += "<size=101%><link=x>";
    }
    const auto runs = RichText::Parse(markup);
    ASSERT_FALSE(runs.empty());
    // Parse passes invalid bytes through unchanged; the run ends here because the bold tag starts
    // another style.
    EXPECT_EQ(runs.front().text, "\xff\xfe");
}

/// A rich label on a canvas; links are looked up at the centre of characters' cells.
class LinkTest : public uitest::UiTestScene {
protected:
    engine::RichLabel& MakeLabel(std::shared_ptr<engine::Font> font)
    {
        engine::GameObject& canvas = MakeCanvas("Canvas");
        engine::GameObject& object = MakeBox(canvas, "Consent", {0, 0}, {900, 300});
        auto& label = object.AddComponent<engine::RichLabel>();
        label.SetFont(std::move(font));
        label.SetFontSize(40.0f);
        label.SetText("Please read our <link=privacy>Privacy Policy</link> and <link=terms>Terms</link>.");
        return label;
    }

    /// The screen point at the middle of the cell of the `index`-th occurrence of `c`.
    glm::vec2 CellCentre(engine::RichLabel& label, char32_t c, int index = 0)
    {
        const auto space = engine::RectTransform::SpaceOf(label.gameObject());
        for (const auto& glyph : label.Layout().Glyphs()) {
            // The order of the two conditions matters: index may only count down on glyphs that
            // match c, so index 1 skips one match and takes the second.
            if (glyph.codepoint == c && index-- == 0) {
                return space.ToScreen(glyph.cell.Center());
            }
        }
        // A function that returns a value cannot use a fatal failure, so the test is marked failed
        // and goes on with a default point.
        ADD_FAILURE() << "no such character";
        return {};
    }

    void ExpectLinks(engine::RichLabel& label)
    {
        EXPECT_EQ(label.LinkAt(CellCentre(label, U'P', 1)), "privacy"); // "Please" has the first P
        EXPECT_EQ(label.LinkAt(CellCentre(label, U'y')), "privacy");
        EXPECT_EQ(label.LinkAt(CellCentre(label, U'T')), "terms");
        EXPECT_EQ(label.LinkAt(CellCentre(label, U'P', 0)), "");
        EXPECT_EQ(label.LinkAt(CellCentre(label, U'.')), "");
        EXPECT_EQ(label.LinkAt({5.0f, 5.0f}), "");

        // A tap on the link reports it; a press on one link released on the other does not.
        std::vector<std::string> clicked;
        // The handler captures the local list by reference, so links may only be tapped while this
        // function runs.
        label.OnLinkClicked().Add([&](const std::string& id) { clicked.push_back(id); });
        Tap(CellCentre(label, U'v'));
        Press(CellCentre(label, U'v'));
        Release(CellCentre(label, U'T'));
        // Exactly one entry: the press on one link released on the other must report neither of
        // them.
        EXPECT_EQ(clicked, (std::vector<std::string>{"privacy"}));
    }
};

TEST_F(LinkTest, LinkAtAPointOnTheLinkText)
{
    const auto& font = engine::Font::Default();
    if (!font->HasFaces()) {
        GTEST_SKIP() << "no UI font installed (fonts-noto-cjk or fonts-dejavu-core)";
    }
    ExpectLinks(MakeLabel(font));
}

TEST_F(LinkTest, LinksWorkWithTheBoxMetricWhenNoFontLoads)
{
    // Declared before the load, so that it is in place when the missing file is reported.
    test::LogCapture log;
    ExpectLinks(MakeLabel(engine::Font::Load({"/nonexistent/font.ttf"})));
}

} // namespace
