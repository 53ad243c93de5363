// Where the result screen's block goes for a character and a stroke in the way, on screens of
// several shapes.

#include <gtest/gtest.h>

#include "engine/render/Screen.h"
#include "game/screens/ResultLayout.h"

namespace {

using engine::UiRect;
using PEL::Presenter::Overlaps;
using PEL::Presenter::ResultLayout;

/// The game's block (a banner of 860 x 320 over a button of 560 x 180, 60 apart) on a screen.
ResultLayout Layout(glm::vec2 screen)
{
    ResultLayout layout;
    layout.safe = PEL::Presenter::SafeArea(screen);
    layout.bannerSize = {860.0f, 320.0f};
    layout.buttonSize = {560.0f, 180.0f};
    layout.gap = 60.0f;
    layout.margin = 24.0f;
    layout.preferred = screen * 0.5f + glm::vec2(0.0f, 55.0f);
    return layout;
}

bool Inside(const UiRect& inner, const UiRect& outer)
{
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
           inner.max.y <= outer.max.y;
}

UiRect Box(glm::vec2 centre, glm::vec2 size) { return {centre - size * 0.5f, centre + size * 0.5f}; }

TEST(ResultLayout, KeepsClearOfTheCharacterAndTheStrokeInsideTheSafeArea)
{
    struct Case {
        const char* name;
        glm::vec2 screen;
        /// Centres as fractions of the screen; a character of 160 x 230 pixels.
        glm::vec2 character;
        /// A level stroke across most of the width at this height (negative: none).
        float strokeY;
        bool expectClearOfStroke;
        float expectScale;
    };
    const Case cases[] = {
        {"nothing near the middle: the design place", {1080, 1920}, {0.5f, 0.85f}, -1.0f, true, 1.0f},
        {"character in the middle", {1080, 1920}, {0.5f, 0.5f}, -1.0f, true, 1.0f},
        {"character on a stroke in the middle", {1080, 1920}, {0.3f, 0.52f}, 0.46f, true, 1.0f},
        {"tall phone, character low", {1080, 2520}, {0.6f, 0.3f}, 0.25f, true, 1.0f},
        {"tablet, character beside the middle", {1440, 1920}, {0.2f, 0.5f}, -1.0f, true, 1.0f},
        {"stroke low, character high", {1080, 1920}, {0.5f, 0.9f}, 0.36f, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultLayout layout = Layout(c.screen);
        const UiRect character = Box(c.character * c.screen, {160.0f, 230.0f});
        layout.character = character;
        if (c.strokeY >= 0.0f) {
            layout.stroke.push_back(Box({c.screen.x * 0.5f, c.strokeY * c.screen.y}, {c.screen.x * 0.8f, 40.0f}));
        }
        const ResultLayout::Placement placement = layout.Place();
        EXPECT_TRUE(placement.clearOfCharacter);
        EXPECT_FALSE(Overlaps(placement.banner, character));
        EXPECT_FALSE(Overlaps(placement.button, character));
        EXPECT_EQ(placement.clearOfStroke, c.expectClearOfStroke);
        for (const UiRect& piece : layout.stroke) {
            EXPECT_FALSE(Overlaps(placement.banner, piece));
            EXPECT_FALSE(Overlaps(placement.button, piece));
        }
        EXPECT_TRUE(Inside(placement.banner, layout.safe));
        EXPECT_TRUE(Inside(placement.button, layout.safe));
        EXPECT_NEAR(placement.scale, c.expectScale, 1e-4f);
        // The banner stands above its button.
        EXPECT_GE(placement.banner.min.y, placement.button.max.y);
    }
}

TEST(ResultLayout, ShrinksThenGivesUpTheStrokeThenTheCharacterWhenThereIsNoRoom)
{
    // Strokes above and below the character leave gaps too small for the whole block.
    ResultLayout squeezed = Layout({1080, 1920});
    squeezed.character = Box({540, 1500}, {160, 230});
    squeezed.stroke = {Box({540, 1000}, {1000, 40}), Box({540, 380}, {1000, 40})};
    const ResultLayout::Placement shrunk = squeezed.Place();
    EXPECT_LT(shrunk.scale, 1.0f);
    EXPECT_GE(shrunk.scale, ResultLayout::kSmallest);
    EXPECT_TRUE(shrunk.clearOfCharacter);
    EXPECT_TRUE(shrunk.clearOfStroke);

    // Strokes every 300 pixels: no gap fits even the smallest block, so only the character is
    // kept clear.
    ResultLayout striped = Layout({1080, 1920});
    striped.character = Box({540, 1700}, {160, 230});
    for (float y = 100.0f; y < 1900.0f; y += 300.0f) {
        striped.stroke.push_back(Box({540, y}, {1000, 40}));
    }
    const ResultLayout::Placement overStroke = striped.Place();
    EXPECT_TRUE(overStroke.clearOfCharacter);
    EXPECT_FALSE(overStroke.clearOfStroke);

    // A character as big as the screen: the smallest block at the far end, told as not clear.
    ResultLayout crowded = Layout({1080, 1920});
    crowded.character = Box({540, 1100}, {1080, 1700});
    const ResultLayout::Placement covering = crowded.Place();
    EXPECT_FALSE(covering.clearOfCharacter);
    EXPECT_NEAR(covering.scale, ResultLayout::kSmallest, 1e-4f);
    EXPECT_TRUE(Inside(covering.banner, crowded.safe));
    EXPECT_TRUE(Inside(covering.button, crowded.safe));
}

TEST(ResultLayout, TheScreensSafeAreaTakesTheLargerOfTheGamesMarginAndTheReportedInset)
{
    // A 1080x2340 phone: the game's own margins are 32 at the sides, 82 at the bottom, 117 at the top.
    engine::Screen::SetSize(1080, 2340);
    const UiRect own = PEL::Presenter::SafeArea({1080.0f, 2340.0f});
    struct Case {
        const char* name;
        glm::vec2 low, high;
        UiRect expected;
    } cases[] = {
        {"none reported", {0, 0}, {0, 0}, own},
        {"smaller than the game's", {10, 40}, {10, 60}, own},
        {"a notch deeper than the margin", {0, 0}, {0, 141}, {own.min, {own.max.x, 2340.0f - 141.0f}}},
        {"a home bar and rounded sides", {48, 102}, {48, 0}, {{48, 102}, {1080.0f - 48.0f, own.max.y}}},
        {"insets that meet", {700, 0}, {700, 0}, {{700, own.min.y}, {700, own.max.y}}},
    };
    for (const Case& c : cases) {
        engine::Screen::SetSafeInsets(c.low, c.high);
        const UiRect safe = PEL::Presenter::ScreenSafeArea();
        EXPECT_EQ(safe.min, c.expected.min) << c.name;
        EXPECT_EQ(safe.max, c.expected.max) << c.name;
    }
    engine::Screen::Reset();
    EXPECT_EQ(engine::Screen::SafeInsetHigh(), glm::vec2(0.0f)) << "a reset forgets the reported insets";
}

} // namespace
