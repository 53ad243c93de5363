#include <gtest/gtest.h>

#include "engine/ui/Font.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Utf8.h"
#include "tests/engine/ui/UiTestScene.h"

namespace {

using engine::Font;
using engine::TextLayout;
using engine::TextLayoutSettings;
using engine::TextRun;

TEST(Utf8, DecodesAndReplacesIllFormedBytes)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string expected;
    };
    const char32_t R = engine::kReplacementCharacter;
    const std::vector<Case> cases = {
        {"ascii", "Hi!", U"Hi!"},
        {"two, three and four bytes", "\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80", U"\u00e9\u65e5\U0001F600"},
        {"stray continuation", "a\x80z", {U'a', R, U'z'}},
        {"truncated at the end", "a\xe6\x97", {U'a', R}},
        {"truncated before ascii", "\xe6\x97z", {R, U'z'}},
        {"overlong slash", "\xc0\xaf", {R, R}},
        {"overlong three bytes", "\xe0\x80\xaf", {R, R, R}},
        {"surrogate", "\xed\xa0\x80", {R, R, R}},
        {"above U+10FFFF", "\xf4\x90\x80\x80", {R, R, R, R}},
        {"invalid lead bytes", "\xf5\xff", {R, R}},
        {"embedded zero", std::string("a\0b", 3), {U'a', U'\0', U'b'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine::DecodeUtf8(c.bytes), c.expected);
    }
    EXPECT_EQ(engine::EncodeUtf8(U"\u65e5\u672c\U0001F600"), "\xe6\x97\xa5\xe6\x9c\xac\xf0\x9f\x98\x80");
}

TEST(Utf8, BlankTextIsWhiteSpaceOfAnyScript)
{
    const struct {
        const char* what;
        std::string text;
        bool blank;
    } cases[] = {
        {"empty", "", true},
        {"ascii blanks", " \t\r\n\v\f", true},
        {"ideographic space", "\u3000", true},
        {"no-break, em and thin spaces", "\u00a0\u2003\u2009\u202f", true},
        {"line and paragraph separators", "\u2028\u2029\u0085", true},
        {"zero-width and byte order mark", "\u200b\u2060\ufeff", true},
        {"ogham and medium mathematical space", "\u1680\u205f", true},
        {"a letter among spaces", "\u3000a\u00a0", false},
        {"a kana", "\u3042", false},
        {"ill-formed byte", "\u3000\x80", false},
        {"lone lead of a space", "\xe3\x80", false},
        {"nul", std::string(1, '\0'), false},
        {"control below space", "\x1f", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine::IsBlankText(c.text), c.blank);
    }
}

/// Text without a font file: the box metric makes every width exact (0.6 em, 1 em for wide
/// characters, lines 1.2 em), so line breaking and alignment can be checked to the pixel.
class BoxMetricLayout : public ::testing::Test {
protected:
    BoxMetricLayout()
    {
        test::LogCapture quiet;
        font = Font::Load({});
    }

    /// The text of each line (trailing spaces kept).
    std::vector<std::u32string> Lines(const std::string& text, float wrapWidth)
    {
        TextLayoutSettings settings;
        settings.fontSize = 10.0f; // Latin 6 wide, CJK 10 wide, lines 12 tall
        settings.wrapWidth = wrapWidth;
        const TextLayout layout = TextLayout::Build(*font, {TextRun{text, {}}}, settings);
        std::vector<std::u32string> lines;
        for (const auto& line : layout.Lines()) {
            std::u32string chars;
            for (std::size_t i = 0; i < line.glyphCount; ++i) {
                chars.push_back(layout.Glyphs()[line.firstGlyph + i].codepoint);
            }
            lines.push_back(chars);
        }
        return lines;
    }

    std::shared_ptr<Font> font;
};

TEST_F(BoxMetricLayout, LineBreaking)
{
    struct Case {
        const char* what;
        std::string text;
        float width;
        std::vector<std::u32string> lines;
    };
    const std::vector<Case> cases = {
        {"no wrap", "hello world again", 0.0f, {U"hello world again"}},
        {"at spaces", "hello world again", 60.0f, {U"hello ", U"world ", U"again"}},
        {"exact fit stays", "hello world", 66.0f, {U"hello world"}},
        {"spaces hang past the edge", "ab    cd", 12.0f, {U"ab    ", U"cd"}},
        {"a long word by character", "abcdefghij", 36.0f, {U"abcdef", U"ghij"}},
        {"a long word after a short one", "ab cdefghij", 36.0f, {U"ab ", U"cdefgh", U"ij"}},
        {"newlines", "a\n\nb\n", 0.0f, {U"a", U"", U"b", U""}},
        {"after a hyphen", "well-known", 36.0f, {U"well-", U"known"}},
        {"CJK by character", "\u3053\u3093\u306b\u3061\u306f\u4e16\u754c", 30.0f,
         {U"\u3053\u3093\u306b", U"\u3061\u306f\u4e16", U"\u754c"}},
        // The full stop may not start a line: the character before it moves down with it.
        {"CJK closing punctuation", "\u3042\u3044\u3046\u3002", 30.0f, {U"\u3042\u3044", U"\u3046\u3002"}},
        {"an opening bracket stays with what follows", "\u3042\u3044\u300c\u3046", 30.0f, {U"\u3042\u3044", U"\u300c\u3046"}},
        {"Latin then CJK", "OK\u3042\u3044", 30.0f, {U"OK\u3042", U"\u3044"}},
        {"tabs read as spaces, returns dropped", "a\tb\r\nc", 0.0f, {U"a b", U"c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Lines(c.text, c.width), c.lines);
    }
}

TEST_F(BoxMetricLayout, AlignmentAndSize)
{
    struct Case {
        engine::HorizontalAlign h;
        engine::VerticalAlign v;
        glm::vec2 firstGlyphCellMin;
    };
    // Two lines, "abc" (18 wide) and "a" (6 wide), 12 tall each, in a 100x100 box.
    const std::vector<Case> cases = {
        {engine::HorizontalAlign::Left, engine::VerticalAlign::Top, {0, 88}},
        {engine::HorizontalAlign::Center, engine::VerticalAlign::Middle, {41, 50}},
        {engine::HorizontalAlign::Right, engine::VerticalAlign::Bottom, {82, 12}},
    };
    for (const auto& c : cases) {
        TextLayoutSettings settings;
        settings.fontSize = 10.0f;
        settings.box = {100, 100};
        settings.horizontal = c.h;
        settings.vertical = c.v;
        const TextLayout layout = TextLayout::Build(*font, {TextRun{"abc\na", {}}}, settings);
        EXPECT_EQ(layout.Size(), glm::vec2(18, 24));
        ASSERT_EQ(layout.Glyphs().size(), 4u);
        EXPECT_FLOAT_EQ(layout.Glyphs()[0].cell.min.x, c.firstGlyphCellMin.x);
        EXPECT_FLOAT_EQ(layout.Glyphs()[0].cell.min.y, c.firstGlyphCellMin.y);
    }

    // Line spacing and the line-height and size of runs make lines taller.
    TextLayoutSettings settings;
    settings.fontSize = 10.0f;
    settings.lineSpacing = 2.0f;
    engine::TextStyle big;
    big.sizeScale = 2.0f;
    engine::TextStyle tight;
    tight.lineHeightScale = 0.5f;
    const TextLayout layout =
        TextLayout::Build(*font, {TextRun{"a\n", {}}, TextRun{"b\n", big}, TextRun{"c", tight}}, settings);
    ASSERT_EQ(layout.Lines().size(), 3u);
    EXPECT_FLOAT_EQ(layout.Lines()[0].height, 24.0f);
    EXPECT_FLOAT_EQ(layout.Lines()[1].height, 48.0f);
    EXPECT_FLOAT_EQ(layout.Lines()[2].height, 12.0f);
    EXPECT_FLOAT_EQ(layout.Glyphs()[1].advance, 12.0f); // the "b" at 200%
}

TEST(FontLoading, AMissingFontLogsOneErrorAndLaysOutBoxes)
{
    test::LogCapture log;
    auto font = Font::Load({"/nonexistent/a.ttf", "/nonexistent/b.ttc#1"}, {"/nonexistent/bold.ttf"});
    EXPECT_FALSE(font->HasFaces());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("/nonexistent/a.ttf"));

    TextLayoutSettings settings;
    settings.fontSize = 20.0f;
    const TextLayout layout = TextLayout::Build(*font, {TextRun{"A\u65e5\xff", {}}}, settings);
    ASSERT_EQ(layout.Glyphs().size(), 3u);
    EXPECT_FLOAT_EQ(layout.Glyphs()[0].advance, 12.0f);
    EXPECT_FLOAT_EQ(layout.Glyphs()[1].advance, 20.0f);
    for (const auto& glyph : layout.Glyphs()) {
        EXPECT_EQ(glyph.texture, nullptr);
    }
}

TEST(FontLoading, AFileThatIsNotAFontIsSkipped)
{
    test::LogCapture log;
    const std::string notAFont = std::string(PELORIN_SOURCE_DIR) + "/CMakeLists.txt";
    auto font = Font::Load({notAFont});
    EXPECT_FALSE(font->HasFaces());
    EXPECT_TRUE(log.Contains("could not be read"));
}

// The default font can be opened on another thread while the window opens; what that opening
// has to say is logged when the font is taken, and a preload from paths that changed since is
// not used.
TEST(FontLoading, APreloadedDefaultFontIsTheOneTheCurrentPathsGive)
{
    const std::string notAFont = std::string(PELORIN_SOURCE_DIR) + "/CMakeLists.txt";
    struct Restore {
        ~Restore() { Font::SetDefaultPath(""); }
    } restore;
    auto pathsNow = [] { return Font::Load(Font::DefaultRegularPaths(), Font::DefaultBoldPaths())->LoadedPaths(); };
    {
        // A file that is not a font, found by the preload: told on this thread, when taken.
        Font::SetDefaultPath(notAFont);
        const std::vector<std::string> expected = [&] {
            test::LogCapture quiet;
            return pathsNow();
        }();
        test::LogCapture log;
        Font::PreloadDefault();
        EXPECT_FALSE(log.Contains("could not be read")) << "logged from the preload's thread";
        const auto& font = Font::Default();
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains("could not be read"));
        EXPECT_EQ(font->LoadedPaths(), expected);
    }
    {
        // Preloaded with that file, then the setting is cleared: the preload is dropped.
        Font::SetDefaultPath(notAFont);
        Font::PreloadDefault();
        Font::SetDefaultPath("");
        test::LogCapture log;
        const auto& font = Font::Default();
        EXPECT_FALSE(log.Contains("could not be read"));
        EXPECT_EQ(font->LoadedPaths(), pathsNow());
    }
}

/// The default font, or a skip when the machine has none.
#define REQUIRE_DEFAULT_FONT()                                                                                        \
    if (!Font::Default()->HasFaces()) {                                                                               \
        GTEST_SKIP() << "no UI font installed (install fonts-noto-cjk or fonts-dejavu-core)";                         \
    }

TEST(FontText, JapaneseGetsAnAdvanceForEachCharacter)
{
    REQUIRE_DEFAULT_FONT();
    Font& font = *Font::Default();
    const std::string text = "\u3053\u3093\u306b\u3061\u306f\u3001\u4e16\u754c\u30b2\u30fc\u30e0"; // こんにちは、世界ゲーム
    if (!font.HasGlyph(U'\u4e16')) {
        GTEST_SKIP() << "the UI font has no Japanese (install fonts-noto-cjk)";
    }
    TextLayoutSettings settings;
    settings.fontSize = 48.0f;
    const TextLayout layout = TextLayout::Build(font, {TextRun{text, {}}}, settings);
    const std::u32string chars = engine::DecodeUtf8(text);
    ASSERT_EQ(layout.Glyphs().size(), chars.size());
    float previousX = -1.0f;
    for (const auto& glyph : layout.Glyphs()) {
        EXPECT_GT(glyph.advance, 0.0f) << "U+" << std::hex << static_cast<unsigned>(glyph.codepoint);
        EXPECT_NE(glyph.texture, nullptr) << "U+" << std::hex << static_cast<unsigned>(glyph.codepoint);
        EXPECT_GT(glyph.cell.min.x, previousX);
        previousX = glyph.cell.min.x;
    }
    EXPECT_GT(layout.Size().x, 48.0f * 8);
}

TEST(FontText, LatinMeasuresAndBoldIsWider)
{
    REQUIRE_DEFAULT_FONT();
    Font& font = *Font::Default();
    TextLayoutSettings settings;
    settings.fontSize = 40.0f;
    engine::TextStyle bold;
    bold.bold = true;
    const auto regular = TextLayout::Build(font, {TextRun{"Tap to start", {}}}, settings);
    const auto strong = TextLayout::Build(font, {TextRun{"Tap to start", bold}}, settings);
    EXPECT_GT(regular.Size().x, 100.0f);
    EXPECT_GT(regular.Size().y, 40.0f);
    EXPECT_GT(strong.Size().x, regular.Size().x);
    // Rasterised at twice the size, the same text measures the same in reference pixels.
    settings.rasterScale = 2.0f;
    const auto sharp = TextLayout::Build(font, {TextRun{"Tap to start", {}}}, settings);
    EXPECT_NEAR(sharp.Size().x, regular.Size().x, regular.Size().x * 0.05f);
}

// The bold files open when bold text is first asked for: regular text loads and draws none of
// them, and a bold file that is not a font is reported then, once, while the bold text is drawn
// from the regular face, emboldened.
TEST(FontText, BoldFilesOpenWhenBoldTextIsFirstAskedFor)
{
    REQUIRE_DEFAULT_FONT();
    const std::string notAFont = std::string(PELORIN_SOURCE_DIR) + "/CMakeLists.txt";
    test::LogCapture log;
    auto font = Font::Load(Font::DefaultRegularPaths(), {notAFont});
    const std::vector<std::string> regularOnly = font->LoadedPaths();
    TextLayoutSettings settings;
    settings.fontSize = 40.0f;
    const auto regular = TextLayout::Build(*font, {TextRun{"Tap to start", {}}}, settings);
    EXPECT_FALSE(log.Contains("could not be read"));
    EXPECT_EQ(font->LoadedPaths(), regularOnly);

    engine::TextStyle bold;
    bold.bold = true;
    const auto strong = TextLayout::Build(*font, {TextRun{"Tap to start", bold}}, settings);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("could not be read"));
    EXPECT_GT(strong.Size().x, regular.Size().x);
    (void)TextLayout::Build(*font, {TextRun{"Again", bold}}, settings);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_EQ(font->LoadedPaths(), regularOnly);
}

TEST(FontText, AFullAtlasOpensPagesThenStartsAgain)
{
    REQUIRE_DEFAULT_FONT();
    test::LogCapture log;
    auto font = Font::Load(Font::DefaultRegularPaths(), {}, 128, 2);
    ASSERT_TRUE(font->HasFaces());
    TextLayoutSettings settings;
    settings.fontSize = 40.0f;
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    TextLayout layout = TextLayout::Build(*font, {TextRun{alphabet.substr(0, 20), {}}}, settings);
    EXPECT_GE(font->Atlas().Pages().size(), 2u);
    // Far more glyphs than two small pages hold: the atlas is wiped; the newest layout still draws.
    settings.fontSize = 60.0f;
    layout = TextLayout::Build(*font, {TextRun{alphabet, {}}}, settings);
    EXPECT_GT(font->Generation(), 0u);
    EXPECT_EQ(font->Atlas().Pages().size(), 2u);
    EXPECT_TRUE(log.Contains("glyph atlas is full"));
    std::size_t drawn = 0;
    for (const auto& glyph : layout.Glyphs()) {
        drawn += glyph.texture ? 1 : 0;
    }
    EXPECT_GT(drawn, 0u);
}

using LabelTest = uitest::UiTestScene;

TEST_F(LabelTest, LabelWrapsAtItsRectangleAndMeasures)
{
    test::LogCapture quiet;
    auto font = Font::Load({});
    engine::GameObject& canvas = MakeCanvas("Canvas");
    engine::GameObject& object = MakeBox(canvas, "Label", {0, 0}, {120, 200});
    auto& label = object.AddComponent<engine::Label>();
    label.SetFont(font);
    label.SetFontSize(20.0f); // 12 a character
    label.SetText("retry this stage");
    EXPECT_EQ(label.PreferredSize(), glm::vec2(16 * 12, 24));
    EXPECT_EQ(label.Layout().Lines().size(), 2u); // "retry this " / "stage"
    label.SetWrap(false);
    EXPECT_EQ(label.Layout().Lines().size(), 1u);
    label.SetWrap(true);
    // At half the screen size the canvas halves, the layout (in reference pixels) stays.
    engine::UiScreen::SetSize({540, 960});
    EXPECT_EQ(label.Layout().Lines().size(), 2u);
    EXPECT_FLOAT_EQ(label.Layout().Glyphs()[0].advance, 12.0f);
}

} // namespace
