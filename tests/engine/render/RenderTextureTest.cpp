#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/render/ColorSpace.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

using test::PixelAt;
using test::PixelNear;
using test::Rgba;

struct ChannelCase {
    float linear;
    float gamma;
};

// Points of the sRGB curve: both ends, the linear toe, mid grey and a bright value.
TEST(ColorSpaceTest, ChannelConversionsFollowTheSrgbCurve)
{
    const ChannelCase cases[] = {
        {0.0f, 0.0f}, {1.0f, 1.0f}, {0.002f, 0.02584f}, {0.21404f, 0.5f}, {0.5f, 0.73536f}, {0.8f, 0.90633f},
    };
    for (const ChannelCase& c : cases) {
        EXPECT_NEAR(engine::LinearToGammaSpace(c.linear), c.gamma, 1e-4f) << c.linear;
        EXPECT_NEAR(engine::GammaToLinearSpace(c.gamma), c.linear, 1e-4f) << c.gamma;
    }
    // Out of range values are clamped rather than sent through pow.
    EXPECT_EQ(engine::LinearToGammaSpace(-0.5f), 0.0f);
    EXPECT_FLOAT_EQ(engine::LinearToGammaSpace(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(engine::GammaToLinearSpace(7.0f), 1.0f);
}

class RenderTextureTest : public test::OffscreenRenderTest {
protected:
    void TearDown() override
    {
        engine::RenderSettings::SetColorSpace(engine::ColorSpace::Gamma);
        engine::RenderTexture::SetActive(nullptr);
        OffscreenRenderTest::TearDown();
    }

    /// A camera off the main tag rendering into a 64x32 target on demand, before a green quad.
    engine::Camera& SnapshotCamera(const glm::vec4& background, const glm::vec4& quadColor)
    {
        engine::Camera& camera = AddCamera(background, "Snapshot");
        camera.gameObject().SetTag("Untagged");
        camera.targetTexture = engine::RenderTexture::Create(64, 32);
        AddShape(engine::PrimitiveType::Quad, {0, 0, 0}, Unlit(quadColor));
        return camera;
    }
};

// The active render texture is read by rectangle into a texture at an offset; parts of the
// rectangle outside the source are dropped.
TEST_F(RenderTextureTest, TextureReadsARectangleOfTheActiveRenderTexture)
{
    engine::Camera& camera = SnapshotCamera({1, 0, 0, 1}, {0, 1, 0, 1});
    engine::Texture into(64, 32, {0, 0, 0, 0});
    std::string error;
    EXPECT_FALSE(into.ReadPixels({0, 0, 64, 32}, 0, 0, &error));
    EXPECT_NE(error.find("no active render texture"), std::string::npos) << error;

    ASSERT_TRUE(camera.Render());
    engine::RenderTexture::SetActive(camera.targetTexture);
    ASSERT_TRUE(into.ReadPixels({0, 0, 64, 32}, 0, 0, &error)) << error;
    EXPECT_EQ(PixelAt(into, 32, 16), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(into, 0, 0), (Rgba{255, 0, 0, 255}));

    // The upper-right quarter, put at the bottom left of a cleared texture.
    engine::Texture quarter(64, 32, {0, 0, 0, 0});
    ASSERT_TRUE(quarter.ReadPixels({32, 16, 32, 16}, 0, 0, &error)) << error;
    EXPECT_EQ(PixelAt(quarter, 0, 0), PixelAt(into, 32, 16));
    EXPECT_EQ(PixelAt(quarter, 31, 15), PixelAt(into, 63, 31));
    EXPECT_EQ(PixelAt(quarter, 32, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(PixelAt(quarter, 0, 16), (Rgba{0, 0, 0, 0}));

    // A rectangle hanging off the source's left edge: its visible part lands where it would.
    engine::Texture shifted(64, 32, {0, 0, 0, 0});
    ASSERT_TRUE(shifted.ReadPixels({-10, 0, 20, 32}, 0, 0, &error)) << error;
    EXPECT_EQ(PixelAt(shifted, 9, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(PixelAt(shifted, 10, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(shifted, 20, 0), (Rgba{0, 0, 0, 0}));

    // The active texture is held weakly.
    camera.targetTexture.reset();
    EXPECT_EQ(engine::RenderTexture::Active(), nullptr);
}

// In linear colour space the screen still shows the sRGB colour of an unlit surface, while a
// render texture holds linear light, which LinearToGammaSpace turns back into that colour.
TEST_F(RenderTextureTest, LinearColourSpaceKeepsLinearLightInRenderTextures)
{
    engine::RenderSettings::SetColorSpace(engine::ColorSpace::Linear);
    AddCamera({0, 0, 0.5f, 1});
    engine::Camera& snapshot = SnapshotCamera({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.25f, 1.0f, 1});
    const auto screen = DrawAndRead();
    EXPECT_TRUE(PixelNear(PixelAt(screen, kWidth / 2, kHeight / 2), {128, 64, 255, 255}));
    EXPECT_TRUE(PixelNear(PixelAt(screen, 1, 1), {0, 0, 128, 255}));

    engine::Texture captured(64, 32);
    std::string error;
    ASSERT_TRUE(snapshot.targetTexture->ReadPixels(captured, 0, 0, &error)) << error;
    // 0.5 -> 0.214 -> 55; 0.25 -> 0.0508 -> 13.
    EXPECT_TRUE(PixelNear(PixelAt(captured, 32, 16), {55, 13, 255, 255}));
    EXPECT_TRUE(PixelNear(PixelAt(captured, 0, 0), {55, 55, 55, 255}));

    std::vector<glm::vec4> colors = captured.GetPixels();
    for (glm::vec4& c : colors) {
        c = {engine::LinearToGammaSpace(c.r), engine::LinearToGammaSpace(c.g), engine::LinearToGammaSpace(c.b), c.a};
    }
    ASSERT_TRUE(captured.SetPixels(colors));
    EXPECT_TRUE(PixelNear(PixelAt(captured, 32, 16), {128, 64, 255, 255}, 2));
    EXPECT_TRUE(PixelNear(PixelAt(captured, 0, 0), {128, 128, 128, 255}, 2));

    // Back in gamma space the render texture holds the colours as they are.
    engine::RenderSettings::SetColorSpace(engine::ColorSpace::Gamma);
    ASSERT_TRUE(snapshot.Render());
    ASSERT_TRUE(snapshot.targetTexture->ReadPixels(captured, 0, 0, &error)) << error;
    EXPECT_TRUE(PixelNear(PixelAt(captured, 32, 16), {128, 64, 255, 255}));
}

struct BackgroundCase {
    const char* name;
    /// The image's width as a share of the screen's, whether it is rendered before the frame, the
    /// colour space, whether it is stored in the screen's layout (upside down, BGRA).
    int widthDivisor;
    bool rendered;
    engine::ColorSpace space;
    bool screenLayout;
    bool copied;
};

std::ostream& operator<<(std::ostream& out, const BackgroundCase& c) { return out << c.name; }

class BackgroundImageTest : public RenderTextureTest, public ::testing::WithParamInterface<BackgroundCase> {};

// A camera starts from its background texture once that holds an image of the camera's size, and
// draws over it; an image not rendered yet, of another size, or of linear light for the screen
// leaves the plain background colour. The image's own camera has no depth buffer: its opaque
// meshes go far to near, so the nearer one is seen. Stored in the screen's layout, it is drawn
// upside down with the winding turned over, and shows and reads back the right way up.
TEST_P(BackgroundImageTest, ACameraStartsFromItsBackgroundImageWhenItFits)
{
    const BackgroundCase& c = GetParam();
    constexpr int kImageLayer = 8;
    {
        engine::RenderSettings::SetColorSpace(c.space);
        engine::Camera& main = AddCamera({0, 1, 0, 1});
        main.cullingMask &= ~(1u << kImageLayer);
        engine::Camera& image = AddCamera({1, 0, 0, 1}, "Image");
        image.gameObject().SetTag("Untagged");
        image.SetEnabled(false);
        image.cullingMask = 1u << kImageLayer;
        image.targetTexture = engine::RenderTexture::Create(kWidth / c.widthDivisor, kHeight, false);
        image.targetTexture->SetScreenLayout(c.screenLayout);
        main.backgroundTexture = image.targetTexture;
        AddShape(engine::PrimitiveType::Quad, {0, 2, 0}, Unlit({0, 0, 1, 1})).SetLayer(kImageLayer);
        engine::GameObject& behind = AddShape(engine::PrimitiveType::Quad, {0, 0, 4}, Unlit({1, 1, 0, 1}));
        behind.SetLayer(kImageLayer);
        behind.transform().SetLocalScale({6, 6, 1});
        AddShape(engine::PrimitiveType::Quad, {0, -3, 0}, Unlit({1, 1, 1, 1}));
        if (c.rendered) {
            ASSERT_TRUE(image.Render());
        }

        const auto screen = DrawAndRead();
        EXPECT_EQ(PixelOf(screen, {0, -3, 0}), (Rgba{255, 255, 255, 255}));
        if (c.copied) {
            EXPECT_EQ(PixelAt(screen, 1, kHeight - 2), (Rgba{255, 0, 0, 255}));
            EXPECT_EQ(PixelOf(screen, {0, 2, 0}), (Rgba{0, 0, 255, 255}));
            EXPECT_EQ(PixelOf(screen, {2, -2, 4}), (Rgba{255, 255, 0, 255}));
            engine::Texture captured(kWidth, kHeight);
            std::string error;
            ASSERT_TRUE(image.targetTexture->ReadPixels(captured, 0, 0, &error)) << error;
            EXPECT_EQ(PixelOf(captured, {0, 2, 0}), (Rgba{0, 0, 255, 255}));
            EXPECT_EQ(PixelAt(captured, 1, kHeight - 2), (Rgba{255, 0, 0, 255}));
        } else {
            EXPECT_EQ(PixelAt(screen, 1, kHeight - 2), (Rgba{0, 255, 0, 255}));
            EXPECT_EQ(PixelOf(screen, {0, 2, 0}), (Rgba{0, 255, 0, 255}));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundImageTest,
    ::testing::Values(BackgroundCase{"RenderedAtTheScreensSize", 1, true, engine::ColorSpace::Gamma, false, true},
                      BackgroundCase{"InTheScreensLayout", 1, true, engine::ColorSpace::Gamma, true, true},
                      BackgroundCase{"NotRenderedYet", 1, false, engine::ColorSpace::Gamma, true, false},
                      BackgroundCase{"RenderedAtAnotherSize", 2, true, engine::ColorSpace::Gamma, true, false},
                      BackgroundCase{"LinearLightForTheScreen", 1, true, engine::ColorSpace::Linear, false, false}),
    [](const ::testing::TestParamInfo<BackgroundCase>& info) { return std::string(info.param.name); });

TEST(TexturePixelsTest, FloatPixelsRoundTripAndWrongSizesAreRefused)
{
    engine::Texture texture(2, 1);
    ASSERT_TRUE(texture.SetPixels(std::vector<glm::vec4>{{1, 0, 0.5f, 1}, {2, -1, 0, 0.25f}}));
    const std::vector<glm::vec4> colors = texture.GetPixels();
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_NEAR(colors[0].b, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(colors[1], glm::vec4(1, 0, 0, 64.0f / 255.0f));
    EXPECT_FALSE(texture.SetPixels(std::vector<glm::vec4>(3)));
    EXPECT_EQ(texture.GetPixels(), colors);
}

// Colours become bytes rounded to nearest, halves up, out-of-range values clamped and NaN black:
// every value near each byte's boundaries, and the odd ones.
TEST(TexturePixelsTest, ColoursRoundToTheNearestByte)
{
    std::vector<float> values = {std::nanf(""), -std::numeric_limits<float>::infinity(), -1.0f, -0.0f, 0.0f,
                                 1.0f, 1.5f, std::numeric_limits<float>::infinity()};
    for (int byte = 0; byte <= 255; ++byte) {
        const float boundary = (static_cast<float>(byte) + 0.5f) / 255.0f;
        values.push_back(std::nextafter(boundary, 0.0f));
        values.push_back(boundary);
        values.push_back(std::nextafter(boundary, 1.0f));
        values.push_back(static_cast<float>(byte) / 255.0f);
    }
    engine::Texture texture(1, 1);
    for (const float value : values) {
        texture.SetPixel(0, 0, {value, value, value, value});
        const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
        const auto expected = static_cast<int>(std::lround(clamped * 255.0f));
        EXPECT_EQ(static_cast<int>(texture.Pixels()[0]), expected) << "value " << value;
    }
}

} // namespace
