#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Font.h"
#include "engine/ui/Label.h"
#include "engine/ui/RichLabel.h"
#include "engine/ui/UiGroup.h"
#include "tests/engine/ui/UiTestScene.h"

namespace {

using DrawListTest = uitest::UiTestScene;

TEST_F(DrawListTest, ASimplePanelHasItsQuadsWhereExpected)
{
    engine::UiScreen::SetSize({540, 960}); // canvas scale 0.5
    engine::GameObject& canvas = MakeCanvas("Canvas");
    engine::GameObject& panel = MakeImage(canvas, "Panel", {0, 0}, {800, 400}, {0.1f, 0.2f, 0.3f, 0.8f});
    auto& group = panel.AddComponent<engine::UiGroup>();
    group.SetAlpha(0.5f);
    engine::GameObject& icon = MakeImage(panel, "Icon", {-200, 0}, {100, 100});
    auto texture = std::make_shared<engine::Texture>(64, 32);
    auto sprite = engine::Sprite::Create(texture);
    sprite->rect = {16, 0, 32, 16}; // the middle of the bottom half
    icon.GetComponent<engine::Image>()->SetSprite(sprite);
    MakeImage(panel, "Hidden", {0, 0}, {10, 10}).SetActive(false);
    MakeImage(panel, "Clear", {0, 0}, {10, 10}, {1, 1, 1, 0});
    // Drawn above the first canvas whatever the creation order.
    engine::GameObject& top = MakeCanvas("Top", 1);
    MakeImage(top, "Badge", {0, 0}, {20, 20}, {1, 0, 0, 1});
    engine::GameObject& under = MakeCanvas("Under", -1);
    MakeImage(under, "Backdrop", {0, 0}, {1080, 1920}, {0, 0, 0, 1});

    engine::DrawList2D list;
    ui.BuildDrawList(list);
    ASSERT_EQ(list.quads.size(), 4u);

    const auto& backdrop = list.quads[0];
    EXPECT_EQ(backdrop.min, glm::vec2(0, 0));
    EXPECT_EQ(backdrop.max, glm::vec2(540, 960));

    const auto& panelQuad = list.quads[1];
    EXPECT_EQ(panelQuad.min, glm::vec2(70, 380));
    EXPECT_EQ(panelQuad.max, glm::vec2(470, 580));
    EXPECT_EQ(panelQuad.texture, nullptr);
    EXPECT_FLOAT_EQ(panelQuad.color.a, 0.4f); // colour alpha times group alpha
    EXPECT_FLOAT_EQ(panelQuad.color.b, 0.3f);

    const auto& iconQuad = list.quads[2];
    EXPECT_EQ(iconQuad.min, glm::vec2(145, 455));
    EXPECT_EQ(iconQuad.max, glm::vec2(195, 505));
    EXPECT_EQ(iconQuad.texture, texture.get());
    EXPECT_EQ(iconQuad.uvMin, glm::vec2(0.25f, 0.0f));
    EXPECT_EQ(iconQuad.uvMax, glm::vec2(0.75f, 0.5f));
    EXPECT_FLOAT_EQ(iconQuad.color.a, 0.5f);

    EXPECT_EQ(list.quads[3].color, glm::vec4(1, 0, 0, 1));

    // Faded out, the panel's subtree draws nothing (but is still there for the hit test).
    group.SetAlpha(0.0f);
    list.Clear();
    ui.BuildDrawList(list);
    EXPECT_EQ(list.quads.size(), 2u);
    EXPECT_FALSE(ui.RaycastAll({270, 480}).empty());
}

TEST_F(DrawListTest, LabelGlyphsLieInTheLabelAndUseTheAtlas)
{
    const auto& font = engine::Font::Default();
    if (!font->HasFaces()) {
        GTEST_SKIP() << "no UI font installed (fonts-noto-cjk or fonts-dejavu-core)";
    }
    engine::GameObject& canvas = MakeCanvas("Canvas");
    engine::GameObject& object = MakeBox(canvas, "Title", {0, 0}, {600, 200});
    auto& label = object.AddComponent<engine::Label>();
    label.SetText("CLEAR");
    label.SetFontSize(80.0f);
    label.SetColor({1, 1, 0, 1});
    label.SetAlignment(engine::HorizontalAlign::Center, engine::VerticalAlign::Middle);

    engine::DrawList2D list;
    ui.BuildDrawList(list);
    ASSERT_EQ(list.quads.size(), 5u);
    const engine::UiRect rect = object.GetComponent<engine::RectTransform>()->ScreenRect();
    float previous = 0.0f;
    for (const auto& quad : list.quads) {
        ASSERT_NE(quad.texture, nullptr);
        EXPECT_EQ(quad.color, glm::vec4(1, 1, 0, 1));
        EXPECT_TRUE(rect.Contains(quad.min) && rect.Contains(quad.max));
        EXPECT_GT(quad.min.x, previous);
        previous = quad.min.x;
        // Glyph bitmaps are drawn one texel a pixel at scale 1.
        EXPECT_NEAR(quad.max.x - quad.min.x, (quad.uvMax.x - quad.uvMin.x) * quad.texture->Width(), 1e-3f);
    }
    // Centred: the ink is balanced about the label's centre.
    const float left = list.quads.front().min.x - rect.min.x;
    const float right = rect.max.x - list.quads.back().max.x;
    EXPECT_NEAR(left, right, 12.0f);
    // The atlas holds coverage under the first glyph's rectangle.
    const auto& first = list.quads.front();
    const float width = static_cast<float>(first.texture->Width());
    const int row = static_cast<int>((first.uvMin.y + first.uvMax.y) * 0.5f * width);
    float coverage = 0.0f;
    for (int x = static_cast<int>(first.uvMin.x * width); x < static_cast<int>(first.uvMax.x * width); ++x) {
        coverage = std::max(coverage, first.texture->GetPixel(x, row).a);
    }
    EXPECT_GT(coverage, 0.5f); // the stroke of the "C" crosses its middle row
}

TEST_F(DrawListTest, TextColoursCombineAndFadesKeepTheLayout)
{
    // Underlines draw as solid quads even with the box metric, so no font file is needed here.
    test::LogCapture quiet;
    engine::GameObject& canvas = MakeCanvas("Canvas");
    engine::GameObject& object = MakeBox(canvas, "Text", {0, 0}, {600, 200});
    object.AddComponent<engine::UiGroup>().SetAlpha(0.5f);
    auto& label = object.AddComponent<engine::RichLabel>();
    label.SetFont(engine::Font::Load({}));
    label.SetText("<u><color=#f00>R</color>G</u>");
    label.SetColor({0, 0, 1, 0.5f});

    engine::DrawList2D list;
    ui.BuildDrawList(list);
    ASSERT_EQ(list.quads.size(), 2u);
    EXPECT_EQ(list.quads[0].color, glm::vec4(1, 0, 0, 0.25f)); // the tag's colour, alphas multiplied
    EXPECT_EQ(list.quads[1].color, glm::vec4(0, 0, 1, 0.25f)); // the label's colour
    EXPECT_LT(list.quads[0].max.x, list.quads[1].max.x);

    // A fade and a scale change draw differently but reuse the laid-out glyphs.
    const auto* glyphs = label.Layout().Glyphs().data();
    label.SetAlpha(1.0f);
    object.transform().SetLocalScale({1.37f, 1.37f, 1.0f});
    list.Clear();
    ui.BuildDrawList(list);
    EXPECT_EQ(list.quads[1].color, glm::vec4(0, 0, 1, 0.5f));
    EXPECT_EQ(label.Layout().Glyphs().data(), glyphs);
    label.SetText("<u>other</u>");
    EXPECT_EQ(label.Layout().Glyphs().size(), 5u);
}

/// The box around a run of quads and the sum of their areas.
struct Cover {
    glm::vec2 min{1e9f};
    glm::vec2 max{-1e9f};
    float area = 0.0f;
};

Cover CoverOf(const std::vector<engine::Quad2D>& quads, std::size_t first, std::size_t count)
{
    Cover cover;
    for (std::size_t i = first; i < first + count; ++i) {
        cover.min = glm::min(cover.min, quads[i].min);
        cover.max = glm::max(cover.max, quads[i].max);
        cover.area += (quads[i].max.x - quads[i].min.x) * (quads[i].max.y - quads[i].min.y);
    }
    return cover;
}

// A rounded image is nine quads cut from the shared rounded texture that tile its rectangle with
// no gap or overlap; the corners take the radius (in reference pixels, so scaled with the canvas),
// at most half the shorter side (the middle row then has no height and is left out). No radius,
// or a sprite, keeps the one quad.
TEST_F(DrawListTest, RoundedImagesTileTheirRectangleWithScaledCorners)
{
    engine::UiScreen::SetSize({540, 960}); // canvas scale 0.5
    struct Case {
        float radius;
        bool sprite;
        std::size_t quads;
        float cornerPixels;
    };
    const Case cases[] = {{40.0f, false, 9, 20.0f}, {1000.0f, false, 6, 100.0f}, {0.0f, false, 1, 0.0f},
                          {40.0f, true, 1, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << (c.sprite ? " with a sprite" : ""));
        engine::GameObject& canvas = MakeCanvas("Canvas");
        auto& image = *MakeImage(canvas, "Panel", {0, 0}, {800, 400}, {0.2f, 0.4f, 0.6f, 1.0f})
                           .GetComponent<engine::Image>();
        image.SetCornerRadius(c.radius);
        if (c.sprite) {
            image.SetSprite(engine::Sprite::Create(std::make_shared<engine::Texture>(4, 4)));
        }
        engine::DrawList2D list;
        ui.BuildDrawList(list);
        ASSERT_EQ(list.quads.size(), c.quads);
        const Cover cover = CoverOf(list.quads, 0, list.quads.size());
        EXPECT_EQ(cover.min, glm::vec2(70, 380));
        EXPECT_EQ(cover.max, glm::vec2(470, 580));
        EXPECT_FLOAT_EQ(cover.area, 400.0f * 200.0f);
        if (c.quads > 1) {
            const engine::Quad2D& corner = list.quads[0];
            EXPECT_FLOAT_EQ(corner.max.x - corner.min.x, c.cornerPixels);
            EXPECT_FLOAT_EQ(corner.max.y - corner.min.y, c.cornerPixels);
            for (const engine::Quad2D& quad : list.quads) {
                EXPECT_EQ(quad.texture, engine::Image::RoundedTexture().get());
                EXPECT_EQ(quad.color, glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
            }
        }
        canvas.SetActive(false);
    }
}

// The shadow is drawn first (under the image): black at its alpha times the image's, moved by its
// offset and spread by its blur, both scaled with the canvas.
TEST_F(DrawListTest, AShadowLiesUnderItsImageMovedAndSpread)
{
    engine::UiScreen::SetSize({540, 960}); // canvas scale 0.5
    engine::GameObject& canvas = MakeCanvas("Canvas");
    auto& image = *MakeImage(canvas, "Button", {0, 0}, {800, 400}, {1, 1, 1, 0.8f}).GetComponent<engine::Image>();
    image.SetCornerRadius(40.0f);
    image.SetShadow({{0.0f, -10.0f}, 20.0f, 0.5f});
    engine::DrawList2D list;
    ui.BuildDrawList(list);
    ASSERT_EQ(list.quads.size(), 18u);
    const Cover shadow = CoverOf(list.quads, 0, 9);
    EXPECT_EQ(shadow.min, glm::vec2(70 - 5, 380 - 5 - 5));
    EXPECT_EQ(shadow.max, glm::vec2(470 + 5, 580 - 5 + 5));
    EXPECT_FLOAT_EQ(list.quads[0].color.a, 0.4f);
    EXPECT_EQ(glm::vec3(list.quads[0].color), glm::vec3(0.0f));
    EXPECT_EQ(CoverOf(list.quads, 9, 9).min, glm::vec2(70, 380));

    image.SetShadow({{0.0f, -10.0f}, 20.0f, 0.0f});
    list.Clear();
    ui.BuildDrawList(list);
    EXPECT_EQ(list.quads.size(), 9u);
}

} // namespace
