#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

using test::PixelAt;
using test::Rgba;

class TextureWrapTest : public test::OffscreenRenderTest {};

// A quad whose texture coordinates run from 0 to 2 across, with a texture of two columns (red on
// the left, green on the right): clamped, its right half reads the edge; repeated, the two
// columns come twice.
TEST_F(TextureWrapTest, RepeatTilesAndClampHoldsTheEdge)
{
    AddCamera({0, 0, 1, 1});
    auto texture = std::make_shared<engine::Texture>(2, 1);
    texture->SetFilter(engine::Texture::Filter::Point);
    texture->SetPixel(0, 0, {1, 0, 0, 1});
    texture->SetPixel(1, 0, {0, 1, 0, 1});
    texture->Apply();
    auto material = Unlit({1, 1, 1, 1});
    material->texture = texture;

    auto mesh = engine::Mesh::Create("Strip");
    mesh->SetVertices({{-2, -1, 0}, {-2, 1, 0}, {2, 1, 0}, {2, -1, 0}});
    mesh->SetUv({{0, 0}, {0, 1}, {2, 1}, {2, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    engine::GameObject& strip = scene->CreateObject("Strip");
    strip.AddComponent<engine::MeshFilter>(mesh);
    strip.AddComponent<engine::MeshRenderer>(material);

    const Rgba red{255, 0, 0, 255};
    const Rgba green{0, 255, 0, 255};
    // Quarters of the strip: u in [0, .5), [.5, 1), [1, 1.5), [1.5, 2).
    const float quarters[] = {-1.5f, -0.5f, 0.5f, 1.5f};

    auto pixels = DrawAndRead();
    EXPECT_EQ(texture->GetWrap(), engine::Texture::Wrap::Clamp);
    EXPECT_EQ(PixelOf(pixels, {quarters[0], 0, 0}), red);
    EXPECT_EQ(PixelOf(pixels, {quarters[1], 0, 0}), green);
    EXPECT_EQ(PixelOf(pixels, {quarters[2], 0, 0}), green);
    EXPECT_EQ(PixelOf(pixels, {quarters[3], 0, 0}), green);

    texture->SetWrap(engine::Texture::Wrap::Repeat);
    pixels = DrawAndRead();
    EXPECT_EQ(PixelOf(pixels, {quarters[0], 0, 0}), red);
    EXPECT_EQ(PixelOf(pixels, {quarters[1], 0, 0}), green);
    EXPECT_EQ(PixelOf(pixels, {quarters[2], 0, 0}), red);
    EXPECT_EQ(PixelOf(pixels, {quarters[3], 0, 0}), green);
}

} // namespace
