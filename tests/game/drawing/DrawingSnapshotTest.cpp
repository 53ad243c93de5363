#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/render/ColorSpace.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Sprite.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "game/drawing/CreateDrawMesh.h"
#include "game/drawing/CreateTexture.h"
#include "game/drawing/DrawingSnapshot.h"
#include "game/drawing/WeaponPresenter.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

using PEL::Presenter::CreateDrawMesh;
using test::PixelAt;
using test::PixelNear;
using test::Rgba;

/// The finished stroke's colour and the render-texture camera's background, as bytes (0.30 of
/// the background's green lands on 76.5: either neighbour is right).
constexpr Rgba kStroke{255, 158, 64, 255};
constexpr Rgba kBackground{26, 77, 89, 255};

/// A straight stroke from (-1.5, 0.5) to the right: its first point is far from its centre.
void DrawStroke(CreateDrawMesh& drawer)
{
    drawer.Down({-1.5f, 0.5f, 0.0f});
    for (int step = 1; step <= 15; ++step) {
        drawer.Stay({-1.5f + 0.2f * static_cast<float>(step), 0.5f, 0.0f});
    }
    drawer.Up();
}

/// The "center=" line for the bounds of the drawer's vertices (the drawn object is made at the
/// drawer's place, the world origin).
std::string ExpectedCenterLine(const CreateDrawMesh& drawer, glm::vec3* center = nullptr)
{
    glm::vec3 lo(1e9f);
    glm::vec3 hi(-1e9f);
    for (const glm::vec3& v : drawer.Vertices()) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    const glm::vec3 c = (lo + hi) * 0.5f;
    if (center) {
        *center = c;
    }
    char line[128];
    std::snprintf(line, sizeof line, "center=(%.2f, %.2f, %.2f)", static_cast<double>(c.x), static_cast<double>(c.y),
                  static_cast<double>(c.z));
    return line;
}

std::vector<std::string> InfoLines(const test::LogCapture& log)
{
    std::vector<std::string> lines;
    for (const auto& [level, text] : log.Lines()) {
        if (level == engine::LogLevel::Info) {
            lines.push_back(text);
        }
    }
    return lines;
}

class DrawingSnapshotTest : public test::OffscreenRenderTest {
protected:
    void SetUp() override
    {
        OffscreenRenderTest::SetUp();
        PEL::RegisterDrawingSnapshot(context.Scenes());
        ASSERT_NE(context.Scenes().LoadSceneNow(PEL::kDrawingSnapshotSceneName), nullptr);
        context.Step();
        drawer = context.Scenes().FindFirst<CreateDrawMesh>();
        capture = context.Scenes().FindFirst<PEL::Presenter::CreateTexture>();
        ASSERT_NE(drawer, nullptr);
        ASSERT_NE(capture, nullptr);
    }

    void TearDown() override
    {
        engine::RenderSettings::SetColorSpace(engine::ColorSpace::Gamma);
        OffscreenRenderTest::TearDown();
    }

    CreateDrawMesh* drawer = nullptr;
    PEL::Presenter::CreateTexture* capture = nullptr;
};

// The finished stroke is logged with its bounds centre, moved so that centre sits 10 units in
// front of the render-texture camera, and captured: the stroke's colour at the picture's centre,
// the camera's background in its corners, the picture shown in the UI image.
TEST_F(DrawingSnapshotTest, FinishedStrokeIsCapturedCentredInThePicture)
{
    test::LogCapture log;
    DrawStroke(*drawer);
    glm::vec3 center;
    const std::string centerLine = ExpectedCenterLine(*drawer, &center);
    const std::vector<std::string> lines = InfoLines(log);
    const auto finish = std::find(lines.begin(), lines.end(), "FinishDraw");
    ASSERT_NE(finish, lines.end());
    ASSERT_NE(finish + 1, lines.end());
    EXPECT_EQ(*(finish + 1), centerLine);
    EXPECT_NEAR(center.x, 0.0f, 0.35f);

    engine::GameObject* drawn = drawer->MeshObject();
    ASSERT_NE(drawn, nullptr);
    engine::GameObject* camera = context.Scenes().FindObject("RenderTextureCamera");
    const glm::vec3 inFront = camera->transform().Position() + glm::vec3(0.0f, 0.0f, 10.0f);
    const glm::vec3 moved = drawn->GetComponent<engine::MeshRenderer>()->WorldBounds().center;
    EXPECT_NEAR(moved.x, inFront.x, 1e-4f);
    EXPECT_NEAR(moved.y, inFront.y, 1e-4f);
    EXPECT_NEAR(moved.z, inFront.z, 1e-4f);
    EXPECT_EQ(drawn->transform().Parent()->gameObject().Name(), "Weapon");

    ASSERT_NE(capture->kakunin, nullptr);
    const int w = capture->kakunin->Width();
    const int h = capture->kakunin->Height();
    EXPECT_EQ(PixelAt(capture->kakunin, w / 2, h / 2), kStroke);
    // Along the stroke on both sides of the centre, and nothing above or below it.
    EXPECT_EQ(PixelAt(capture->kakunin, w / 2 - w / 8, h / 2), kStroke);
    EXPECT_EQ(PixelAt(capture->kakunin, w / 2 + w / 8, h / 2), kStroke);
    EXPECT_TRUE(PixelNear(PixelAt(capture->kakunin, w / 2, h / 2 + h / 8), kBackground));
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
        EXPECT_TRUE(PixelNear(PixelAt(capture->kakunin, x, y), kBackground)) << x << ", " << y;
    }
    const auto* image = context.Scenes().FindObject("Canvas/SnapshotFrame/TestImage")->GetComponent<engine::Image>();
    ASSERT_NE(image->GetSprite(), nullptr);
    EXPECT_EQ(image->GetSprite()->texture, capture->kakunin);

    // The main camera does not see the captured drawing.
    const auto screen = DrawAndRead();
    EXPECT_NE(PixelAt(screen, kWidth / 2, kHeight / 2 + 25), kStroke);
}

TEST_F(DrawingSnapshotTest, LinearColourSpaceCaptureShowsTheStrokeColour)
{
    engine::RenderSettings::SetColorSpace(engine::ColorSpace::Linear);
    DrawStroke(*drawer);
    ASSERT_NE(capture->kakunin, nullptr);
    const int w = capture->kakunin->Width();
    const int h = capture->kakunin->Height();
    EXPECT_TRUE(PixelNear(PixelAt(capture->kakunin, w / 2, h / 2), kStroke, 2));
    EXPECT_TRUE(PixelNear(PixelAt(capture->kakunin, 0, 0), kBackground, 2));
}

// Headless: everything happens but the capture, which says so once.
TEST(DrawingSnapshotHeadlessTest, StrokeIsMovedAndTheCaptureSkipped)
{
    test::SceneTestContext context;
    PEL::RegisterDrawingSnapshot(context.Scenes());
    ASSERT_NE(context.Scenes().LoadSceneNow(PEL::kDrawingSnapshotSceneName), nullptr);
    context.Step();
    auto* drawer = context.Scenes().FindFirst<CreateDrawMesh>();
    auto* capture = context.Scenes().FindFirst<PEL::Presenter::CreateTexture>();

    test::LogCapture log;
    DrawStroke(*drawer);
    const std::vector<std::string> lines = InfoLines(log);
    ASSERT_GE(lines.size(), 3u);
    const auto finish = std::find(lines.begin(), lines.end(), "FinishDraw");
    ASSERT_NE(finish, lines.end());
    EXPECT_EQ(*(finish + 1), ExpectedCenterLine(*drawer));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("capture is skipped") != std::string::npos; }),
              1);
    EXPECT_EQ(capture->kakunin, nullptr);
    EXPECT_EQ(drawer->MeshObject()->transform().Parent()->Parent()->gameObject().Name(), "RenderTextureCamera");
    context.Step(5);
}

} // namespace
