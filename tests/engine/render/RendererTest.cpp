#include <cstdio>
#include <filesystem>
#include <sstream>

#include "engine/platform/HeapInUse.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using test::PixelAt;
using test::PixelNear;
using test::Rgba;

constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kYellow{255, 255, 0, 255};

class RendererTest : public test::OffscreenRenderTest {};

// A green quad at the origin, a red one at +x and a yellow one at +y, before a blue background:
// +x shows on the right half of the image, +y on the upper half, nothing is mirrored.
TEST_F(RendererTest, KnownSceneShowsPlusXRightAndPlusYUp)
{
    AddCamera({0, 0, 1, 1});
    AddShape(engine::PrimitiveType::Quad, {0, 0, 0}, Unlit({0, 1, 0, 1}));
    AddShape(engine::PrimitiveType::Quad, {2, 0, 0}, Unlit({1, 0, 0, 1}));
    AddShape(engine::PrimitiveType::Quad, {0, 3, 0}, Unlit({1, 1, 0, 1}));
    const auto pixels = DrawAndRead();

    EXPECT_EQ(PixelAt(pixels, kWidth / 2, kHeight / 2), kGreen);
    EXPECT_EQ(PixelAt(pixels, 1, 1), kBlue);
    EXPECT_EQ(PixelAt(pixels, kWidth - 2, kHeight - 2), kBlue);

    const glm::vec3 red = engine::Camera::Main()->WorldToScreenPoint({2, 0, 0});
    EXPECT_GT(red.x, kWidth / 2.0f);
    EXPECT_EQ(PixelAt(pixels, static_cast<int>(red.x), static_cast<int>(red.y)), kRed);
    EXPECT_EQ(PixelAt(pixels, kWidth - static_cast<int>(red.x), static_cast<int>(red.y)), kBlue);

    const glm::vec3 yellow = engine::Camera::Main()->WorldToScreenPoint({0, 3, 0});
    EXPECT_GT(yellow.y, kHeight / 2.0f);
    EXPECT_EQ(PixelAt(pixels, static_cast<int>(yellow.x), static_cast<int>(yellow.y)), kYellow);
    EXPECT_EQ(PixelAt(pixels, static_cast<int>(yellow.x), kHeight - static_cast<int>(yellow.y)), kBlue);

    // Draws made outside the frame count with the frame they fall in; measure a frame of its own.
    renderer->Render();
    renderer->Render();
    EXPECT_EQ(renderer->DrawCallsLastFrame(), 3);
}

// The front face of a lit cube: colour x (ambient + light), the light travelling along +z into the
// scene, straight onto the face that looks at the camera.
TEST_F(RendererTest, LitCubeFrontFaceIsAmbientPlusLambert)
{
    engine::RenderSettings::SetAmbientLight({0.2f, 0.2f, 0.2f});
    AddCamera({0, 0, 0, 1});
    engine::GameObject& lightObject = scene->CreateObject("Light");
    lightObject.AddComponent<engine::Light>();
    AddShape(engine::PrimitiveType::Cube, {0, 0, 0}, engine::Material::Create({0.5f, 0.25f, 0.5f, 1.0f}));
    auto pixels = DrawAndRead();
    // 0.5 x 1.2 = 0.6 -> 153; 0.25 x 1.2 = 0.3 -> 76.5.
    EXPECT_TRUE(PixelNear(PixelAt(pixels, kWidth / 2, kHeight / 2), {153, 77, 153, 255}));

    // Turned away from the light, the face gets ambient only.
    lightObject.transform().SetEulerAngles({0, 180, 0});
    pixels = DrawAndRead();
    EXPECT_TRUE(PixelNear(PixelAt(pixels, kWidth / 2, kHeight / 2), {26, 13, 26, 255}));
    engine::RenderSettings::SetAmbientLight({0.35f, 0.35f, 0.38f});
}

// Quads turned away from the camera: culled when single-sided, seen when double-sided; a mirroring
// scale keeps the face that looks at the camera.
TEST_F(RendererTest, BackFacesAreCulledUnlessDoubleSided)
{
    AddCamera({0, 0, 1, 1});
    AddShape(engine::PrimitiveType::Quad, {-1, 2, 0}, Unlit({1, 0, 0, 1})).transform().SetEulerAngles({0, 180, 0});
    auto twoSided = Unlit({0, 1, 0, 1});
    twoSided->doubleSided = true;
    AddShape(engine::PrimitiveType::Quad, {1, 2, 0}, twoSided).transform().SetEulerAngles({0, 180, 0});
    AddShape(engine::PrimitiveType::Quad, {0, -2, 0}, Unlit({1, 1, 0, 1})).transform().SetLocalScale({-1, 1, 1});
    const auto pixels = DrawAndRead();
    EXPECT_EQ(PixelOf(pixels, {-1, 2, 0}), kBlue);
    EXPECT_EQ(PixelOf(pixels, {1, 2, 0}), kGreen);
    EXPECT_EQ(PixelOf(pixels, {0, -2, 0}), kYellow);
}

TEST_F(RendererTest, CullingMaskAndTransparency)
{
    engine::Camera& camera = AddCamera({0, 0, 1, 1});
    camera.cullingMask = ~(1u << 5);
    AddShape(engine::PrimitiveType::Quad, {-1, 0, 0}, Unlit({1, 0, 0, 1})).SetLayer(5);
    auto glass = Unlit({1, 1, 1, 0.5f});
    glass->transparent = true;
    // In front of the green quad, drawn after it whatever the order of creation.
    AddShape(engine::PrimitiveType::Quad, {1, 0, -1}, glass);
    AddShape(engine::PrimitiveType::Quad, {1, 0, 0}, Unlit({0, 1, 0, 1}));
    const auto pixels = DrawAndRead();
    EXPECT_EQ(PixelOf(pixels, {-1, 0, 0}), kBlue);
    EXPECT_TRUE(PixelNear(PixelOf(pixels, {1, 0, 0}), {128, 255, 128, 255}));
}

// A camera rendering into a 64x32 texture on demand, read back into a CPU texture.
TEST_F(RendererTest, RenderTextureReadBack)
{
    engine::Camera& camera = AddCamera({1, 0, 0, 1}, "Snapshot");
    camera.gameObject().SetTag("Untagged");
    auto target = engine::RenderTexture::Create(64, 32);
    camera.targetTexture = target;
    AddShape(engine::PrimitiveType::Quad, {0, 0, 0}, Unlit({0, 1, 0, 1}));

    engine::Texture before(64, 32);
    std::string error;
    EXPECT_FALSE(target->ReadPixels(before, 0, 0, &error));
    EXPECT_NE(error.find("nothing has been rendered"), std::string::npos) << error;

    ASSERT_TRUE(camera.Render());
    engine::Texture snapshot(64, 32);
    ASSERT_TRUE(target->ReadPixels(snapshot, 0, 0, &error)) << error;
    EXPECT_EQ(PixelAt(snapshot, 32, 16), kGreen);
    EXPECT_EQ(PixelAt(snapshot, 0, 0), kRed);
    EXPECT_EQ(PixelAt(snapshot, 63, 31), kRed);

    // Into a larger texture at an offset: the rest stays as it was.
    engine::Texture larger(100, 100, {0, 0, 0, 0});
    ASSERT_TRUE(target->ReadPixels(larger, 10, 20, &error)) << error;
    EXPECT_EQ(PixelAt(larger, 10 + 32, 20 + 16), kGreen);
    EXPECT_EQ(PixelAt(larger, 10, 20), kRed);
    EXPECT_EQ(PixelAt(larger, 9, 20), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(PixelAt(larger, 10 + 64, 20), (Rgba{0, 0, 0, 0}));
}

// A stroke grows a point at a time: each upload sends the new elements only, even when a buffer
// has to grow (old content moves on the GPU), and an edit sends one element.
TEST_F(RendererTest, GrowingMeshUploadsOnlyTheChangedRange)
{
    auto mesh = engine::Mesh::Create("Stroke");
    // The totals take in a frame's counts when it ends: measure from one Render to the next.
    auto uploadStep = [&](int quads) {
        for (int q = 0; q < quads; ++q) {
            const int base = static_cast<int>(mesh->VertexCount());
            const float x = static_cast<float>(base);
            const glm::vec3 positions[] = {{x, 0, 0}, {x, 1, 0}, {x + 1, 0, 0}};
            const glm::vec3 normals[] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
            const glm::vec2 uvs[] = {{0, 0}, {0, 1}, {1, 0}};
            const int triangle[] = {base, base + 1, base + 2};
            mesh->AppendVertices(positions);
            mesh->AppendNormals(normals);
            mesh->AppendUv(uvs);
            mesh->AppendTriangles(triangle);
        }
        renderer->Render();
        const std::uint64_t before = renderer->Total().meshBytesUploaded;
        EXPECT_TRUE(renderer->PrepareMesh(*mesh));
        renderer->Render();
        return renderer->Total().meshBytesUploaded - before;
    };
    // Normals go up as vec4 (the layout quads share).
    const std::uint64_t perTriangle =
        3 * sizeof(glm::vec3) + 3 * sizeof(glm::vec4) + 3 * sizeof(glm::vec2) + 3 * sizeof(int);
    EXPECT_EQ(uploadStep(1), perTriangle);
    for (int step = 0; step < 200; ++step) {
        ASSERT_EQ(uploadStep(1), perTriangle) << "step " << step;
    }
    EXPECT_GT(renderer->Total().meshBytesCopied, 0u); // buffers grew on the way
    EXPECT_EQ(uploadStep(0), 0u);

    ASSERT_TRUE(mesh->SetVertex(100, {7, 7, 7}));
    const std::uint64_t before = renderer->Total().meshBytesUploaded;
    EXPECT_TRUE(renderer->PrepareMesh(*mesh));
    renderer->Render();
    EXPECT_EQ(renderer->Total().meshBytesUploaded - before, sizeof(glm::vec3));
}

// Triangles naming vertices that do not exist never reach GL: the mesh is skipped with one log
// line, the rest of the scene draws, and the mesh draws again once fixed.
TEST_F(RendererTest, TrianglesOutOfRangeAreRefused)
{
    test::LogCapture log;
    AddCamera({0, 0, 1, 1});
    engine::GameObject& broken = AddShape(engine::PrimitiveType::Quad, {-1, 0, 0}, Unlit({1, 0, 0, 1}), "Broken");
    AddShape(engine::PrimitiveType::Quad, {1, 0, 0}, Unlit({0, 1, 0, 1}));
    auto mesh = broken.GetComponent<engine::MeshFilter>()->GetMesh();
    mesh->SetName("Broken");
    mesh->SetTriangles({0, 1, 2, 0, 2, 40000});
    std::shared_ptr<engine::Texture> pixels;
    for (int frame = 0; frame < 3; ++frame) {
        pixels = DrawAndRead();
        renderer->Render();
    }
    EXPECT_EQ(PixelOf(pixels, {-1, 0, 0}), kBlue);
    EXPECT_EQ(PixelOf(pixels, {1, 0, 0}), kGreen);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("mesh \"Broken\" not drawn: a triangle names vertex 40000 of 4"));
    EXPECT_GE(renderer->Total().meshesRefused, 3u);

    mesh->SetTriangles(engine::CreatePrimitiveMesh(engine::PrimitiveType::Quad)->Triangles());
    pixels = DrawAndRead();
    EXPECT_EQ(PixelOf(pixels, {-1, 0, 0}), kRed);
}

// The 2D overlay over a camera: a solid quad, a half-transparent one and a textured one, batched by
// texture; a texture is uploaded again only after Apply().
TEST_F(RendererTest, OverlayDrawsSolidAndTexturedQuads)
{
    AddCamera({0, 0, 1, 1});
    auto texture = std::make_shared<engine::Texture>(2, 2);
    texture->SetFilter(engine::Texture::Filter::Point);
    texture->SetPixel(0, 0, {1, 0, 0, 1});
    texture->SetPixel(1, 0, {0, 1, 0, 1});
    texture->SetPixel(0, 1, {1, 1, 0, 1});
    texture->SetPixel(1, 1, {1, 1, 1, 1});
    texture->Apply();
    engine::DrawList2D list;
    list.quads.push_back({{10, 10}, {50, 50}, {0, 0}, {1, 1}, {1, 0, 0, 1}, nullptr});
    list.quads.push_back({{60, 10}, {100, 50}, {0, 0}, {1, 1}, {1, 1, 1, 0.5f}, nullptr});
    list.quads.push_back({{100, 200}, {180, 280}, {0, 0}, {1, 1}, {1, 1, 1, 1}, texture.get()});
    renderer->SetOverlayProvider([&list]() -> const engine::DrawList2D& { return list; });

    auto pixels = DrawAndRead();
    EXPECT_EQ(PixelAt(pixels, 30, 30), kRed);
    EXPECT_TRUE(PixelNear(PixelAt(pixels, 80, 30), {128, 128, 255, 255}));
    EXPECT_EQ(PixelAt(pixels, 120, 220), kRed);                // texture pixel (0, 0): bottom left
    EXPECT_EQ(PixelAt(pixels, 160, 220), kGreen);              // (1, 0): bottom right
    EXPECT_EQ(PixelAt(pixels, 120, 260), kYellow);             // (0, 1): top left
    EXPECT_EQ(PixelAt(pixels, 160, 260), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(pixels, 5, 5), kBlue);
    renderer->Render();
    renderer->Render();
    EXPECT_EQ(renderer->DrawCallsLastFrame(), 2); // the two solid quads share one draw

    texture->SetPixel(0, 0, {0, 0, 0, 1});
    pixels = DrawAndRead();
    EXPECT_EQ(PixelAt(pixels, 120, 220), kRed);
    texture->Apply();
    pixels = DrawAndRead();
    EXPECT_EQ(PixelAt(pixels, 120, 220), (Rgba{0, 0, 0, 255}));
}

TEST_F(RendererTest, ScreenshotWritesTheFrameAsPng)
{
    AddCamera({0, 0, 1, 1});
    AddShape(engine::PrimitiveType::Quad, {2, 0, 0}, Unlit({1, 0, 0, 1}));
    renderer->Render();
    const std::string path =
        (test::ProcessTempDir() / ("pelorin_shot_" + std::to_string(::getpid()) + ".png")).string();
    const auto result = renderer->Screenshot(path);
    ASSERT_TRUE(result.ok) << result.error;
    std::string error;
    const auto image = engine::ImageFile::LoadTexture(path, &error);
    std::filesystem::remove(path);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->Width(), kWidth);
    ASSERT_EQ(image->Height(), kHeight);
    EXPECT_EQ(PixelOf(*image, {2, 0, 0}), kRed);
    EXPECT_EQ(PixelAt(*image, 1, 1), kBlue);

    const auto failed = renderer->Screenshot("/nonexistent-folder/shot.png");
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.error.find("cannot write /nonexistent-folder/shot.png"), std::string::npos) << failed.error;
}

// With frames kept, a screenshot is the frame that was shown, not the scene as it is now; a
// requested screenshot is written by the next frame.
TEST_F(RendererTest, KeptFrameAndRequestedScreenshot)
{
    AddCamera({0, 0, 1, 1});
    engine::GameObject& quad = AddShape(engine::PrimitiveType::Quad, {2, 0, 0}, Unlit({1, 0, 0, 1}));
    renderer->KeepLastFrame(true);
    renderer->Render();
    quad.transform().SetPosition({-2, 0, 0});
    const std::string path =
        (test::ProcessTempDir() / ("pelorin_kept_" + std::to_string(::getpid()) + ".png")).string();
    ASSERT_TRUE(renderer->Screenshot(path).ok);
    std::string error;
    auto image = engine::ImageFile::LoadTexture(path, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(PixelOf(*image, {2, 0, 0}), kRed);
    EXPECT_EQ(PixelOf(*image, {-2, 0, 0}), kBlue);

    renderer->KeepLastFrame(false);
    renderer->RequestScreenshot(path);
    renderer->Render();
    ASSERT_TRUE(renderer->LastScreenshotResult().ok) << renderer->LastScreenshotResult().error;
    image = engine::ImageFile::LoadTexture(path, &error);
    std::filesystem::remove(path);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(PixelOf(*image, {-2, 0, 0}), kRed);

    test::LogCapture log;
    renderer->RequestScreenshot("/nonexistent-folder/next.png");
    renderer->Render();
    EXPECT_FALSE(renderer->LastScreenshotResult().ok);
    EXPECT_TRUE(log.Contains("screenshot not written: cannot write /nonexistent-folder/next.png"));
}

// The offscreen surface has nothing to show, so its swap does nothing: unless each frame is
// flushed, the GL driver keeps every frame's commands queued and the heap grows for as long as the
// game runs (here about 40 MB in 600 frames; 18 MB a stage of the game scene at 1080x1920).
TEST_F(RendererTest, OffscreenFramesDoNotPileUpInTheDriver)
{
    AddCamera({0, 0, 1, 1});
    for (int i = 0; i < 20; ++i) {
        AddShape(engine::PrimitiveType::Cube, {static_cast<float>(i % 5) - 2.0f, static_cast<float>(i / 5) - 2.0f, 0},
                 Unlit({1, 0, 0, 1}));
    }
    // The driver's own pools fill up over the first several hundred frames (a block of 1 MiB may
    // still come later), then stay; frames piling up in the driver grow it by megabytes a frame.
    for (int frame = 0; frame < 600; ++frame) {
        renderer->Render();
    }
    const std::size_t settled = engine::HeapInUse();
    for (int frame = 0; frame < 600; ++frame) {
        renderer->Render();
    }
    const std::size_t after = engine::HeapInUse();
    EXPECT_LT(after, settled + 4 * 1024 * 1024) << "heap in use grew from " << settled << " to " << after
                                                << " bytes over 600 frames";
}

class OffscreenDefaultSizeTest : public test::OffscreenRenderTest {
protected:
    void SetUp() override { Start(0, 0); }
};

TEST_F(OffscreenDefaultSizeTest, DrawableIsTheReferenceSize)
{
    EXPECT_EQ(platform.DrawableWidth(), 1080);
    EXPECT_EQ(platform.DrawableHeight(), 1920);
    EXPECT_EQ(engine::Screen::Width(), 1080);
    EXPECT_EQ(engine::Screen::Height(), 1920);
}

} // namespace
