#include <gtest/gtest.h>

#include "engine/render/ColorSpace.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "game/drawing/CreateTexture.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

using test::PixelAt;
using test::PixelNear;
using test::Rgba;

/// A render-texture camera at (0, 0, -10) with a capture component, before an unlit quad, and a
/// UI image for the result.
class CreateTextureTest : public test::OffscreenRenderTest {
protected:
    void SetUp() override
    {
        OffscreenRenderTest::SetUp();
        engine::Camera& camera = AddCamera({0.1f, 0.2f, 0.6f, 1.0f}, "RenderTextureCamera");
        camera.gameObject().SetTag("Untagged");
        capture = &camera.gameObject().AddComponent<PEL::Presenter::CreateTexture>();
        capture->renderTexture = engine::RenderTexture::Create(96, 64);
        image = &scene->CreateObject("TestImage").AddComponent<engine::Image>();
        capture->testImage = image;
        AddShape(engine::PrimitiveType::Quad, {0, 0, 0}, Unlit({1.0f, 0.5f, 0.25f, 1.0f}));
        context.Step();
    }

    void TearDown() override
    {
        engine::RenderSettings::SetColorSpace(engine::ColorSpace::Gamma);
        OffscreenRenderTest::TearDown();
    }

    PEL::Presenter::CreateTexture* capture = nullptr;
    engine::Image* image = nullptr;
};

TEST_F(CreateTextureTest, CaptureShowsTheCameraViewAsASpriteInTheImage)
{
    capture->Create();
    ASSERT_NE(capture->kakunin, nullptr);
    EXPECT_EQ(capture->kakunin->Width(), 96);
    EXPECT_EQ(capture->kakunin->Height(), 64);
    EXPECT_EQ(PixelAt(capture->kakunin, 48, 32), (Rgba{255, 128, 64, 255}));
    EXPECT_TRUE(PixelNear(PixelAt(capture->kakunin, 0, 63), {26, 51, 153, 255}));

    const std::shared_ptr<engine::Sprite>& sprite = image->GetSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture, capture->kakunin);
    EXPECT_EQ(sprite->rect, glm::vec4(0, 0, 96, 64));
    EXPECT_EQ(sprite->pivot, glm::vec2(0, 0));
    // The camera keeps the target, which stays the active render texture.
    EXPECT_EQ(capture->mainCamera->targetTexture, capture->renderTexture);
    EXPECT_EQ(engine::RenderTexture::Active(), capture->renderTexture);

    // A second capture is a new texture; the first one is left as it was.
    const auto first = capture->kakunin;
    capture->Create();
    EXPECT_NE(capture->kakunin, first);
    EXPECT_EQ(PixelAt(first, 48, 32), (Rgba{255, 128, 64, 255}));
}

// In linear colour space the render texture holds linear light: the capture converts it back, so
// the picture shows the colours the screen shows.
TEST_F(CreateTextureTest, LinearColourSpaceCaptureIsConvertedToGamma)
{
    engine::RenderSettings::SetColorSpace(engine::ColorSpace::Linear);
    capture->Create();
    ASSERT_NE(capture->kakunin, nullptr);
    EXPECT_TRUE(PixelNear(PixelAt(capture->kakunin, 48, 32), {255, 128, 64, 255}, 2));
    EXPECT_TRUE(PixelNear(PixelAt(capture->kakunin, 0, 63), {26, 51, 153, 255}, 2));
    // What the render texture itself holds is darker.
    engine::Texture raw(96, 64);
    ASSERT_TRUE(capture->renderTexture->ReadPixels(raw));
    EXPECT_LT(PixelAt(raw, 48, 32).g, 80);
}

TEST(CreateTextureHeadlessTest, CaptureIsSkippedWithOneLogLine)
{
    test::SceneTestContext context;
    engine::Scene& scene = context.CreateScene();
    engine::GameObject& object = scene.CreateObject("RenderTextureCamera");
    object.AddComponent<engine::Camera>();
    auto& capture = object.AddComponent<PEL::Presenter::CreateTexture>();
    capture.renderTexture = engine::RenderTexture::Create(32, 32);
    auto& image = scene.CreateObject("TestImage").AddComponent<engine::Image>();
    capture.testImage = image;
    context.Step();

    test::LogCapture log;
    capture.Create();
    capture.Create();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].second.find("capture is skipped"), std::string::npos);
    EXPECT_EQ(capture.kakunin, nullptr);
    EXPECT_EQ(image.GetSprite(), nullptr);
    EXPECT_EQ(object.GetComponent<engine::Camera>()->targetTexture, nullptr);
}

} // namespace
