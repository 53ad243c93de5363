/*
 * Checks how UI layout turns reference-pixel boxes into screen rectangles, from the canvas down to
 * nested elements. Each test builds a small scene through the shared fixture, sets the screen
 * size, fit, anchors or scale, then reads back ScreenRect, ScaleFactor or SpaceOf and compares
 * with figures worked out by hand. Those figures assume a 1080x1920 reference canvas with y
 * growing upwards. The table-driven tests reuse one scene for all their cases, so a layout must
 * follow every change of setting without objects being rebuilt.
 */
#include <gtest/gtest.h>

#include "engine/scene/SceneManager.h"
#include "tests/engine/ui/UiTestScene.h"

namespace {

using engine::UiRect;
using LayoutTest = uitest::UiTestScene;

// Compares edge by edge with a tolerance of a thousandth of a pixel, because scaling and anchoring
// in floats need not land exactly on the written figures.
void ExpectRect(const UiRect& actual, const UiRect& expected)
{
    EXPECT_NEAR(actual.min.x, expected.min.x, 1e-3f);
    EXPECT_NEAR(actual.min.y, expected.min.y, 1e-3f);
    EXPECT_NEAR(actual.max.x, expected.max.x, 1e-3f);
    EXPECT_NEAR(actual.max.y, expected.max.y, 1e-3f);
}

TEST_F(LayoutTest, CanvasScalesTheReferenceByTheLimitingDimension)
{
    struct Case {
        glm::ivec2 screen;
        engine::CanvasFit fit;
        float scale;
        UiRect canvas;
        /// A 200x100 box pinned to the canvas's top-right corner.
        UiRect corner;
    };
    // The scale is the smaller of width/1080 and height/1920. At 1600x960 that is min(1.48, 0.5) =
    // 0.5, so a letterboxed canvas is 540 wide and starts at (1600 - 540) / 2 = 530. The last row
    // is a window without area, which must give zeros.
    const std::vector<Case> cases = {
        {{1080, 1920}, engine::CanvasFit::Letterbox, 1.0f, {{0, 0}, {1080, 1920}}, {{880, 1820}, {1080, 1920}}},
        // Half the width and the height: everything halves.
        {{540, 960}, engine::CanvasFit::Letterbox, 0.5f, {{0, 0}, {540, 960}}, {{440, 910}, {540, 960}}},
        // A wide window: the height limits, bars left and right.
        {{1600, 960}, engine::CanvasFit::Letterbox, 0.5f, {{530, 0}, {1070, 960}}, {{970, 910}, {1070, 960}}},
        // A tall phone: the width limits, bars above and below.
        {{1080, 2400}, engine::CanvasFit::Letterbox, 1.0f, {{0, 240}, {1080, 2160}}, {{880, 2060}, {1080, 2160}}},
        // Expanded, the canvas covers the window and corners follow the window's corners.
        {{1600, 960}, engine::CanvasFit::Expand, 0.5f, {{0, 0}, {1600, 960}}, {{1500, 910}, {1600, 960}}},
        {{0, 0}, engine::CanvasFit::Letterbox, 0.0f, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
    };
    engine::GameObject& canvasObject = MakeCanvas("Canvas");
    auto& canvas = *canvasObject.GetComponent<engine::Canvas>();
    engine::GameObject& corner = scene->CreateObject("Corner", &canvasObject.transform());
    // No pivot is passed, so it follows the anchor and the box lies inside the corner. At scale
    // 0.5 it is 100x50 pixels, which puts its left edge at 1070 - 100 = 970 in the wide
    // letterboxed case.
    corner.AddComponent<engine::RectTransform>().SetBox({1, 1}, {0, 0}, {200, 100});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        engine::UiScreen::SetSize(c.screen);
        canvas.SetFit(c.fit);
        EXPECT_FLOAT_EQ(canvas.ScaleFactor(), c.scale);
        ExpectRect(canvas.ScreenRect(), c.canvas);
        ExpectRect(corner.GetComponent<engine::RectTransform>()->ScreenRect(), c.corner);
    }
    // A source installed by the window wins over the stored size.
    engine::UiScreen::SetSource([] { return glm::ivec2(2160, 3840); });
    // The stored size is still 0x0 from the last case, so a scale of 2 (2160 / 1080) can only come
    // from the source.
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 2.0f);
}

// An element lays itself out in the outermost canvas above it that is enabled and not being
// destroyed.
TEST_F(LayoutTest, RootCanvasIsTheOutermostEnabledOne)
{
    engine::GameObject& outer = MakeCanvas("Outer");
    engine::GameObject& inner = scene->CreateObject("Inner", &outer.transform());
    auto& innerCanvas = inner.AddComponent<engine::Canvas>();
    engine::GameObject& element = MakeBox(inner, "Element", {0.0f, 0.0f}, {10.0f, 10.0f});
    auto& outerCanvas = *outer.GetComponent<engine::Canvas>();

    EXPECT_EQ(engine::Canvas::RootCanvasOf(element), &outerCanvas);
    outerCanvas.SetEnabled(false);
    EXPECT_EQ(engine::Canvas::RootCanvasOf(element), &innerCanvas);
    outerCanvas.SetEnabled(true);
    // No frame runs between this call and the lookups below, so a canvas must stop counting as
    // soon as it is marked for destruction.
    engine::Destroy(outerCanvas);
    EXPECT_EQ(engine::Canvas::RootCanvasOf(element), &innerCanvas);
    // The search goes upwards only: the enabled canvas on the child does not serve its parent.
    EXPECT_EQ(engine::Canvas::RootCanvasOf(outer), nullptr);
}

TEST_F(LayoutTest, RectTransformPlacesInItsParent)
{
    struct Case {
        const char* what;
        std::function<void(engine::RectTransform&)> set;
        glm::vec3 scale;
        UiRect expected;
    };
    // The parent is 400x200 at (340, 860)-(740, 1060).
    const std::vector<Case> cases = {
        {"centred box", [](auto& r) { r.SetBox({0.5f, 0.5f}, {0, 0}, {100, 50}); }, glm::vec3(1), {{490, 935}, {590, 985}}},
        {"moved box", [](auto& r) { r.SetBox({0.5f, 0.5f}, {10, -20}, {100, 50}); }, glm::vec3(1), {{500, 915}, {600, 965}}},
        {"bottom-left corner", [](auto& r) { r.SetBox({0, 0}, {0, 0}, {100, 50}); }, glm::vec3(1), {{340, 860}, {440, 910}}},
        {"corner anchor, centre pivot", [](auto& r) { r.SetBox({0, 0}, {0, 0}, {100, 50}, {0.5f, 0.5f}); },
         glm::vec3(1), {{290, 835}, {390, 885}}},
        {"stretched", [](auto& r) { r.SetStretch(); }, glm::vec3(1), {{340, 860}, {740, 1060}}},
        {"stretched with insets", [](auto& r) { r.SetStretch({10, 20}, {30, 40}); }, glm::vec3(1), {{350, 880}, {710, 1020}}},
        {"stretched across only", [](auto& r) {
             // Equal y anchors leave the height to the size delta alone, while across x the delta
             // is added to the parent's width: 400 - 100 = 300 wide and 60 high, about the centre
             // (540, 960).
             r.SetAnchors({0, 0.5f}, {1, 0.5f});
             r.SetSizeDelta({-100, 60});
         }, glm::vec3(1), {{390, 930}, {690, 990}}},
        {"scaled about its pivot", [](auto& r) { r.SetBox({0, 0}, {0, 0}, {100, 50}); }, glm::vec3(2, 0.5f, 1),
         {{340, 860}, {540, 885}}},
        {"scaled to nothing", [](auto& r) { r.SetBox({0.5f, 0.5f}, {0, 0}, {100, 50}); }, glm::vec3(0), {{540, 960}, {540, 960}}},
        {"insets larger than the parent", [](auto& r) { r.SetStretch({300, 0}, {300, 0}); }, glm::vec3(1),
         {{540, 860}, {540, 1060}}},
    };
    engine::GameObject& canvas = MakeCanvas("Canvas");
    engine::GameObject& parent = MakeBox(canvas, "Parent", {0, 0}, {400, 200});
    engine::GameObject& child = MakeBox(parent, "Child", {0, 0}, {0, 0});
    auto& rect = *child.GetComponent<engine::RectTransform>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back the centre pivot and zero offset before each case. The case that sets only
        // anchors and a size delta depends on them, and would otherwise inherit the previous
        // case's values.
        rect.SetBox({0.5f, 0.5f}, {0, 0}, {100, 100});
        c.set(rect);
        child.transform().SetLocalScale(c.scale);
        // With insets of 300 on both sides the left edge (640) would pass the right edge (440).
        // The expected rectangle has no width and sits at their midpoint, 540, instead of being
        // inside out.
        ExpectRect(rect.ScreenRect(), c.expected);
    }
}

TEST_F(LayoutTest, ScaleCarriesToChildrenAndObjectsWithoutRectFill)
{
    engine::UiScreen::SetSize({540, 960});
    engine::GameObject& canvas = MakeCanvas("Canvas");
    engine::GameObject& parent = MakeBox(canvas, "Parent", {0, 0}, {400, 200});
    parent.transform().SetLocalScale({2, 2, 1});
    // Canvas scale 0.5 and parent scale 2: one reference pixel is one drawable pixel inside.
    engine::GameObject& child = MakeBox(parent, "Child", {50, 0}, {100, 100});
    // The pixel scale multiplies the canvas scale by the scales of the objects above, while
    // canvasScale leaves those out. The child's centre is therefore 50 pixels right of the
    // parent's, at 270 + 50 = 320.
    const auto space = engine::RectTransform::SpaceOf(child);
    EXPECT_EQ(space.pixelScale, glm::vec2(1.0f));
    EXPECT_FLOAT_EQ(space.canvasScale, 0.5f);
    ExpectRect(space.rect, {{270, 430}, {370, 530}});
    engine::GameObject& plain = scene->CreateObject("Plain", &parent.transform());
    // Without a RectTransform the object takes its parent's whole rectangle: 400x200 pixels about
    // (270, 480).
    ExpectRect(engine::RectTransform::SpaceOf(plain).rect, {{70, 380}, {470, 580}});
}

} // namespace
