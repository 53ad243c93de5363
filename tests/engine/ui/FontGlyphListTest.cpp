#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::Font;
using engine::FontStyle;
using engine::GlyphInfo;

/// The default font made afresh for each test and dropped after it, with a folder for its list.
class FontGlyphListTest : public ::testing::Test {
protected:
    void SetUp() override { Font::SetDefaultPath(""); }
    void TearDown() override { Font::SetDefaultPath(""); }

    /// The glyph's coverage as its atlas page holds it.
    static std::vector<std::uint8_t> Ink(const GlyphInfo& glyph)
    {
        std::vector<std::uint8_t> ink;
        if (!glyph.texture) {
            return ink;
        }
        const int width = glyph.texture->Width();
        const int x0 = static_cast<int>(glyph.uvMin.x * static_cast<float>(width) + 0.5f);
        const int y0 = static_cast<int>(glyph.uvMin.y * static_cast<float>(glyph.texture->Height()) + 0.5f);
        for (int y = y0; y < y0 + glyph.size.y; ++y) {
            for (int x = x0; x < x0 + glyph.size.x; ++x) {
                ink.push_back(glyph.texture->Pixels()[(static_cast<std::size_t>(y) * width + x) * 4 + 3]);
            }
        }
        return ink;
    }

    test::TempFolder folder{"glyph-list"};
    std::filesystem::path list = folder / "glyphs.txt";
};

// A start that finds the last start's list has those glyphs drawn while the window opens, and
// they are the glyphs it would have drawn itself: same metrics, same place, same pixels.
TEST_F(FontGlyphListTest, GlyphsOfTheLastStartAreDrawnAheadAndAreTheSame)
{
    struct Case {
        const char* name;
        char32_t codepoint;
        int pixelSize;
        FontStyle style;
    };
    const std::vector<Case> cases = {
        {"Latin", U'A', 48, FontStyle::Regular},
        {"large bold", U'g', 120, FontStyle::Bold},
        {"kana", U'\u3042', 54, FontStyle::Regular},
        {"space, no ink", U' ', 34, FontStyle::Regular},
        {"no font has it", U'\U0010FFFD', 48, FontStyle::Regular},
    };
    const std::shared_ptr<Font> first = Font::Default();
    if (!first->HasFaces()) {
        GTEST_SKIP() << "no font file installed";
    }
    std::vector<GlyphInfo> expected;
    for (const Case& c : cases) {
        expected.push_back(first->Glyph(c.codepoint, c.pixelSize, c.style));
    }
    ASSERT_TRUE(first->WriteGlyphList(list));

    Font::SetDefaultPath("");
    Font::PreloadDefault(list);
    const std::shared_ptr<Font> second = Font::Default();
    EXPECT_EQ(second->Stats().drawnAhead, cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const GlyphInfo glyph = second->Glyph(cases[i].codepoint, cases[i].pixelSize, cases[i].style);
        EXPECT_EQ(glyph.present, expected[i].present);
        EXPECT_EQ(glyph.advance, expected[i].advance);
        EXPECT_EQ(glyph.bearing, expected[i].bearing);
        EXPECT_EQ(glyph.size, expected[i].size);
        EXPECT_EQ(glyph.uvMin, expected[i].uvMin);
        EXPECT_EQ(glyph.uvMax, expected[i].uvMax);
        EXPECT_EQ(glyph.texture != nullptr, expected[i].texture != nullptr);
        EXPECT_EQ(Ink(glyph), Ink(expected[i]));
    }
    EXPECT_EQ(second->Stats().rasterised, cases.size()) << "a glyph drawn ahead was drawn again when asked for";

    // The same glyphs asked for again: the list is left as it is.
    const auto written = std::filesystem::last_write_time(list);
    std::filesystem::last_write_time(list, written - std::chrono::hours(1));
    EXPECT_TRUE(second->WriteGlyphList(list));
    EXPECT_EQ(std::filesystem::last_write_time(list), written - std::chrono::hours(1));
}

// The list is a cache file: whatever is in it, the font opens, and only lines that read as a
// glyph are drawn.
TEST_F(FontGlyphListTest, LinesThatAreNoGlyphAreSkipped)
{
    {
        std::ofstream out(list);
        out << "65 48 0\n"
               "not a glyph\n"
               "\n"
               "66 0 0\n"
               "67 100000 0\n"
               "-5 48 0\n"
               "1114112 48 0\n"
               "68 48 2\n"
               "69 48 0 and more\n"
               "70 40 1\n"
               "65 48 0\n"
               "71 4";
    }
    if (!Font::Default()->HasFaces()) {
        GTEST_SKIP() << "no font file installed";
    }
    Font::SetDefaultPath("");
    Font::PreloadDefault(list);
    EXPECT_EQ(Font::Default()->Stats().drawnAhead, 2u) << "'A' at 48 and bold 'F' at 40";

    Font::SetDefaultPath("");
    Font::PreloadDefault(folder / "no such file");
    EXPECT_EQ(Font::Default()->Stats().drawnAhead, 0u);
}

} // namespace
