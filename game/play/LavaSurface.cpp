#include "game/play/LavaSurface.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <cstdint>
#include <vector>

#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/loop/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace PEL::Presenter {
namespace {

constexpr int kColumns = 48;
constexpr int kRows = 6;
/// 128 texels a repeat, with the front face repeating more often than the top: the front face
/// fills the lower part of the screen up close, and a 64-texel texture stretched over it read as a
/// blur. 256 texels were sharper still but cost llvmpipe about a quarter more per frame (the top,
/// seen edge on without mipmaps, reads texels far apart).
constexpr int kTextureSize = 128;
/// Repeats of the texture per world unit on the front face.
constexpr float kFrontRepeat = 0.3f;
/// How far below the still surface the front face's rolling top band reaches.
constexpr float kBandDepth = 0.3f;

/// A tiling value noise in [0, 1] on a `cells` x `cells` lattice.
float TileNoise(float x, float y, int cells, const std::vector<float>& lattice)
{
    const int x0 = static_cast<int>(std::floor(x)) % cells;
    const int y0 = static_cast<int>(std::floor(y)) % cells;
    const int x1 = (x0 + 1) % cells;
    const int y1 = (y0 + 1) % cells;
    const float fx = x - std::floor(x);
    const float fy = y - std::floor(y);
    const float sx = fx * fx * (3.0f - 2.0f * fx);
    const float sy = fy * fy * (3.0f - 2.0f * fy);
    auto at = [&](int i, int j) { return lattice[static_cast<std::size_t>(j * cells + i)]; };
    const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * sx;
    return top + (bottom - top) * sy;
}

/// Molten rock: dark crust veined with bright orange and yellow, tiling in both directions.
std::shared_ptr<engine::Texture> DrawMoltenTexture()
{
    constexpr int kCells = 8;
    std::vector<float> lattice(kCells * kCells);
    std::uint32_t state = 0x9e3779b9u;
    for (float& value : lattice) {
        state = state * 1664525u + 1013904223u;
        value = static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    auto texture = std::make_shared<engine::Texture>(kTextureSize, kTextureSize);
    texture->SetName("Molten");
    texture->SetWrap(engine::Texture::Wrap::Repeat);
    const glm::vec4 crust{0.55f, 0.08f, 0.02f, 1.0f};
    const glm::vec4 glow{1.0f, 0.45f, 0.05f, 1.0f};
    const glm::vec4 hot{1.0f, 0.88f, 0.35f, 1.0f};
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            const float u = static_cast<float>(x) * kCells / kTextureSize;
            const float v = static_cast<float>(y) * kCells / kTextureSize;
            // Three octaves; the finest (four times the lattice) gives the veins ragged edges.
            const float n = 0.58f * TileNoise(u, v, kCells, lattice) +
                            0.30f * TileNoise(u * 2.0f, v * 2.0f, kCells, lattice) +
                            0.12f * TileNoise(u * 4.0f + 3.0f, v * 4.0f + 1.0f, kCells, lattice);
            // Bright veins where the noise crosses its middle, crust elsewhere.
            const float vein = 1.0f - glm::clamp(std::abs(n - 0.5f) * 6.0f, 0.0f, 1.0f);
            glm::vec4 color = crust + (glow - crust) * glm::clamp(n * 1.2f, 0.0f, 1.0f);
            color = color + (hot - color) * vein * vein;
            texture->SetPixel(x, y, color);
        }
    }
    texture->Apply();
    return texture;
}

/// The molten rock's pixels are worked out once a run, by the thread that prepares the
/// start's pictures (PrepareLavaTextures), else when first needed; each game scene gets its own texture.
const std::shared_future<std::vector<std::uint8_t>>& MoltenDrawing(std::launch policy)
{
    static const std::shared_future<std::vector<std::uint8_t>> drawing =
        std::async(policy, [] { return DrawMoltenTexture()->Pixels(); }).share();
    return drawing;
}

std::shared_ptr<engine::Texture> MoltenTexture()
{
    const std::vector<std::uint8_t>& pixels = MoltenDrawing(std::launch::deferred).get();
    auto texture = std::make_shared<engine::Texture>(kTextureSize, kTextureSize);
    texture->SetName("Molten");
    texture->SetWrap(engine::Texture::Wrap::Repeat);
    texture->SetPixels(pixels);
    texture->Apply();
    return texture;
}

/// A soft orange haze that fades out upwards.
std::shared_ptr<engine::Texture> GlowTexture()
{
    auto texture = std::make_shared<engine::Texture>(4, 32);
    texture->SetName("LavaGlow");
    for (int y = 0; y < 32; ++y) {
        const float t = static_cast<float>(y) / 31.0f;
        const float alpha = (1.0f - t) * (1.0f - t);
        for (int x = 0; x < 4; ++x) {
            texture->SetPixel(x, y, {1.0f, 0.55f, 0.15f, alpha});
        }
    }
    texture->Apply();
    return texture;
}

} // namespace

void PrepareLavaTextures() { MoltenDrawing(std::launch::deferred).wait(); }

void LavaSurface::OnCreate()
{
    _mesh = engine::Mesh::Create("LavaSurface");
    Shape(0.0f);
    auto material = engine::Material::Create(glm::vec4(1.0f), false);
    material->name = "Lava";
    // Only looked at: a run without a renderer (headless) keeps the plain colour and skips the
    // texture's quarter megabyte.
    if (engine::Renderer::Current()) {
        material->texture = MoltenTexture();
    }
    gameObject().AddComponent<engine::MeshFilter>(_mesh);
    gameObject().AddComponent<engine::MeshRenderer>(material);

    // The heat haze: a see-through band standing on the surface, facing the camera.
    engine::GameObject& glow = gameObject().GetScene().CreateObject("LavaGlow", &transform());
    glow.transform().SetLocalPosition({0.0f, 0.0f, -depth * 0.5f});
    auto glowMesh = engine::Mesh::Create("LavaGlow");
    const float half = width * 0.5f;
    constexpr float kGlowHeight = 1.6f;
    glowMesh->SetVertices({{-half, 0.0f, 0.0f}, {-half, kGlowHeight, 0.0f}, {half, kGlowHeight, 0.0f}, {half, 0.0f, 0.0f}});
    glowMesh->SetUv({{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}});
    glowMesh->SetTriangles({0, 1, 2, 0, 2, 3});
    glowMesh->RecalculateNormals();
    _glowMaterial = engine::Material::Create({1.0f, 1.0f, 1.0f, 0.55f}, false);
    _glowMaterial->name = "LavaGlow";
    _glowMaterial->transparent = true;
    _glowMaterial->doubleSided = true;
    _glowMaterial->texture = GlowTexture();
    glow.AddComponent<engine::MeshFilter>(glowMesh);
    glow.AddComponent<engine::MeshRenderer>(_glowMaterial);
}

void LavaSurface::OnUpdate()
{
    const float dt = static_cast<float>(engine::Engine::Current().GetClock().deltaTime);
    if (dt <= 0.0f) {
        return;
    }
    _time += dt;
    // The waves are only looked at: without a renderer (headless runs) the grid and its normals,
    // rebuilt every frame, were a fifth of a headless frame's CPU time.
    if (engine::Renderer::Current()) {
        Shape(_time);
    }
    // The haze breathes slowly.
    _glowMaterial->color.a = 0.45f + 0.15f * std::sin(_time * 2.1f);
}

void LavaSurface::Shape(float time)
{
    // Layout: the top as a grid of kColumns+1 by kRows+1 vertices (z from the front edge back),
    // then the front face as a strip of two rows (the wavy top edge and the bottom).
    const float half = width * 0.5f;
    const float front = -depth * 0.5f;
    auto wave = [&](float x, float z) {
        return waveHeight * (std::sin(x * 1.3f + time * 1.7f) * 0.6f + std::sin(x * 0.55f - z * 0.9f - time * 1.1f) * 0.4f);
    };
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uv;
    vertices.reserve((kColumns + 1) * (kRows + 3) + 4);
    uv.reserve(vertices.capacity());
    const float drift = time * flowSpeed;
    for (int row = 0; row <= kRows; ++row) {
        const float z = front + depth * static_cast<float>(row) / kRows;
        for (int column = 0; column <= kColumns; ++column) {
            const float x = -half + width * static_cast<float>(column) / kColumns;
            vertices.emplace_back(x, wave(x, z), z);
            uv.emplace_back(x * 0.18f + drift, z * 0.18f + drift * 0.6f);
        }
    }
    const int frontStart = static_cast<int>(vertices.size());
    // The front face's texture runs straight down it; only its top edge rolls.
    const float band = std::min(height, kBandDepth + waveHeight);
    for (int column = 0; column <= kColumns; ++column) {
        const float x = -half + width * static_cast<float>(column) / kColumns;
        const float y = wave(x, front);
        vertices.emplace_back(x, y, front);
        // A finer repeat than the top's: the front face is seen face on and close, so its texels
        // are the largest on screen.
        uv.emplace_back(x * kFrontRepeat + drift * 0.5f, y * kFrontRepeat - drift);
        vertices.emplace_back(x, -band, front);
        uv.emplace_back(x * kFrontRepeat + drift * 0.5f, -band * kFrontRepeat - drift);
    }
    // Below the band, the body is one flat rectangle: two triangles instead of a strip of thin
    // ones (a software rasterizer shades the 4x4 blocks along every edge once per triangle).
    const int bodyStart = static_cast<int>(vertices.size());
    for (const float y : {-band, -height}) {
        for (const float x : {-half, half}) {
            vertices.emplace_back(x, y, front);
            uv.emplace_back(x * kFrontRepeat + drift * 0.5f, y * kFrontRepeat - drift);
        }
    }
    if (_mesh->Triangles().empty()) {
        std::vector<int> triangles;
        // Top: faces up (+y), towards the camera above it.
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const int a = row * (kColumns + 1) + column;
                const int b = a + kColumns + 1;
                triangles.insert(triangles.end(), {a, b, b + 1, a, b + 1, a + 1});
            }
        }
        // Front: faces -z, the camera's side.
        for (int column = 0; column < kColumns; ++column) {
            const int top = frontStart + column * 2;
            const int bottom = top + 1;
            triangles.insert(triangles.end(), {bottom, top, top + 2, bottom, top + 2, bottom + 2});
        }
        // The body: corners (left, right) at the band's foot, then at the bottom.
        triangles.insert(triangles.end(), {bodyStart + 2, bodyStart, bodyStart + 1, bodyStart + 2, bodyStart + 1, bodyStart + 3});
        _mesh->SetVertices(std::move(vertices));
        _mesh->SetUv(std::move(uv));
        _mesh->SetTriangles(std::move(triangles));
    } else {
        _mesh->SetVertices(std::move(vertices));
        _mesh->SetUv(std::move(uv));
    }
    _mesh->RecalculateNormals();
}

} // namespace PEL::Presenter
