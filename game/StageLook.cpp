#include "game/StageLook.h"

#include <cmath>
#include <cstdint>
#include <future>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/render/BevelledBoxMesh.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Renderer.h"

namespace game {
namespace {

/// Stone grain: one repeat every 4 world units (1 / kGrainScale).
constexpr float kGrainScale = 0.25f;
constexpr int kStoneSize = 128;

/// Diagonal warning stripes for the NG areas.
std::shared_ptr<engine::Texture> StripeTexture()
{
    constexpr int kSize = 32;
    auto texture = std::make_shared<engine::Texture>(kSize, kSize);
    texture->SetName("NgStripes");
    texture->SetWrap(engine::Texture::Wrap::Repeat);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool stripe = ((x + y) / 8) % 2 == 0;
            texture->SetPixel(x, y, stripe ? glm::vec4(1.0f, 1.0f, 1.0f, 1.0f) : glm::vec4(1.0f, 1.0f, 1.0f, 0.35f));
        }
    }
    texture->Apply();
    return texture;
}

/// Value noise on a `cells` x `cells` lattice that tiles, in [0, 1].
float Noise(float x, float y, int cells, const std::vector<float>& lattice)
{
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int x0 = static_cast<int>(fx) % cells;
    const int y0 = static_cast<int>(fy) % cells;
    const int x1 = (x0 + 1) % cells;
    const int y1 = (y0 + 1) % cells;
    const float tx = x - fx;
    const float ty = y - fy;
    const float sx = tx * tx * (3.0f - 2.0f * tx);
    const float sy = ty * ty * (3.0f - 2.0f * ty);
    auto at = [&](int i, int j) { return lattice[static_cast<std::size_t>(j * cells + i)]; };
    const float bottom = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * sx;
    const float top = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * sx;
    return bottom + (top - bottom) * sy;
}

std::vector<std::uint8_t> DrawStone()
{
    constexpr int kCells = 32;
    std::vector<float> lattice(kCells * kCells);
    std::uint32_t state = 0x2545f491u;
    for (float& value : lattice) {
        state = state * 1664525u + 1013904223u;
        value = static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kStoneSize * kStoneSize * 4));
    for (int y = 0; y < kStoneSize; ++y) {
        for (int x = 0; x < kStoneSize; ++x) {
            // Octaves of 4, 8 and 32 cells over the tile (each divides the lattice, so all tile).
            const float u = static_cast<float>(x) / kStoneSize;
            const float v = static_cast<float>(y) / kStoneSize;
            const float broad = Noise(u * 4.0f, v * 4.0f, 4, lattice);
            const float mid = Noise(u * 8.0f + 11.0f, v * 8.0f + 5.0f, 8, lattice);
            const float fine = Noise(u * 32.0f, v * 32.0f, kCells, lattice);
            // Mostly 0.86..1.0 (the block's own colour shows through), with darker flecks where the
            // fine octave peaks.
            float shade = 0.86f + 0.09f * broad + 0.05f * mid;
            if (fine > 0.78f) {
                shade -= (fine - 0.78f) * 0.6f;
            }
            const auto byte = static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(shade, 0.0f), 1.0f) * 255.0f));
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * kStoneSize + x) * 4)];
            // A touch warmer in the light parts, cooler in the dark: stone, not grey noise.
            p[0] = byte;
            p[1] = byte;
            p[2] = static_cast<std::uint8_t>(std::lround(byte * (0.97f + 0.05f * (1.0f - broad))));
            p[3] = 255;
        }
    }
    return pixels;
}

/// The grain's pixels are worked out once a run, by the thread that prepares the
/// start's pictures (PrepareStoneTexture), else when the first scene's look is made.
const std::shared_future<std::vector<std::uint8_t>>& StoneDrawing(std::launch policy)
{
    static const std::shared_future<std::vector<std::uint8_t>> drawing = std::async(policy, DrawStone).share();
    return drawing;
}

} // namespace

std::shared_ptr<engine::Texture> StoneTexture()
{
    // Worked out once a run; each build of the scene gets a texture of its own.
    const std::vector<std::uint8_t>& pixels = StoneDrawing(std::launch::deferred).get();
    auto texture = std::make_shared<engine::Texture>(kStoneSize, kStoneSize);
    texture->SetName("Stone");
    texture->SetWrap(engine::Texture::Wrap::Repeat);
    texture->SetPixels(pixels);
    texture->Apply();
    return texture;
}

void PrepareStoneTexture() { StoneDrawing(std::launch::deferred).wait(); }

StageLook::StageLook()
    : _cube(engine::CreatePrimitiveMesh(engine::PrimitiveType::Cube)),
      _ground(engine::Material::Create({0.50f, 0.55f, 0.64f, 1.0f})),
      _obstacle(engine::Material::Create({0.33f, 0.33f, 0.42f, 1.0f})),
      _ngArea(engine::Material::Create({0.95f, 0.22f, 0.30f, 0.55f}, false))
{
    _ground->name = "Ground";
    _obstacle->name = "Obstacle";
    // The grain is only looked at: a run without a renderer (headless) keeps the plain colours.
    if (engine::Renderer::Current()) {
        const std::shared_ptr<engine::Texture> stone = StoneTexture();
        _ground->texture = stone;
        _obstacle->texture = stone;
    }
    _ngArea->name = "NgArea";
    _ngArea->transparent = true;
    _ngArea->texture = StripeTexture();
}

const std::shared_ptr<engine::Mesh>& StageLook::BlockMesh(const glm::vec3& size)
{
    std::shared_ptr<engine::Mesh>& mesh = _blocks[{size.x, size.y, size.z}];
    if (!mesh) {
        mesh = engine::CreateBevelledBoxMesh(size, kBevel, kGrainScale);
    }
    return mesh;
}

} // namespace game
