#include "game/screens/ReloadIcon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <numbers>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace PEL::Presenter {
namespace {

constexpr int kSize = 96;
/// The texture around the icon: a power of two, as every other UI texture of the first frame, so
/// that the driver draws them all with one compiled variant of its quad shader (a 96-pixel texture
/// made it compile another, some 0.4 ms of the first frame). The icon fills its lower left
/// corner; the column and the row beside it repeat its edge, so the icon filters as it did alone.
constexpr int kTextureSize = 128;

/// Signed distance from `p` to the triangle a, b, c (negative inside; corners in either order).
float Triangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c)
{
    auto edge = [](glm::vec2 p, glm::vec2 a, glm::vec2 b) {
        const glm::vec2 ab = b - a;
        const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        return glm::length(p - (a + t * ab));
    };
    auto side = [](glm::vec2 p, glm::vec2 a, glm::vec2 b) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    const float d = std::min({edge(p, a, b), edge(p, b, c), edge(p, c, a)});
    const float s0 = side(p, a, b), s1 = side(p, b, c), s2 = side(p, c, a);
    const bool inside = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    return inside ? -d : d;
}

std::vector<std::uint8_t> Draw()
{
    engine::Texture texture(kSize, kSize);
    const glm::vec2 centre(kSize * 0.5f);
    constexpr float kRadius = 28.0f;
    constexpr float kHalfWidth = 5.5f;
    // The ring is open at the top right (from 30 to 80 degrees); the arrowhead sits on its upper
    // end, pointing on round the circle (counter-clockwise as seen).
    constexpr float kGapFrom = 30.0f * std::numbers::pi_v<float> / 180.0f;
    constexpr float kGapTo = 80.0f * std::numbers::pi_v<float> / 180.0f;
    const glm::vec2 tipBase = centre + kRadius * glm::vec2(std::cos(kGapFrom), std::sin(kGapFrom));
    const glm::vec2 outward = glm::normalize(tipBase - centre);
    const glm::vec2 along(-outward.y, outward.x);
    const glm::vec2 headA = tipBase + outward * 14.0f;
    const glm::vec2 headB = tipBase - outward * 14.0f;
    const glm::vec2 headTip = tipBase + along * 16.0f;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const glm::vec2 d = p - centre;
            float angle = std::atan2(d.y, d.x);
            if (angle < 0.0f) {
                angle += 2.0f * std::numbers::pi_v<float>;
            }
            float ring = std::abs(glm::length(d) - kRadius) - kHalfWidth;
            if (angle > kGapFrom && angle < kGapTo) {
                ring = std::max(ring, 1e3f);
            }
            const float head = Triangle(p, headA, headB, headTip);
            const float coverage = std::clamp(0.5f - std::min(ring, head), 0.0f, 1.0f);
            texture.SetPixel(x, y, {1.0f, 1.0f, 1.0f, coverage});
        }
    }
    return texture.Pixels();
}

/// Drawn once a run, by the thread that prepares the start's pictures (PrepareReloadIcon), else when the first
/// result screen is built.
const std::shared_future<std::vector<std::uint8_t>>& IconDrawing(std::launch policy)
{
    static const std::shared_future<std::vector<std::uint8_t>> drawing = std::async(policy, Draw).share();
    return drawing;
}

std::shared_ptr<engine::Sprite> MakeIcon(bool drawn)
{
    auto texture = std::make_shared<engine::Texture>(kTextureSize, kTextureSize);
    texture->SetName("ReloadIcon");
    if (drawn) {
        const std::vector<std::uint8_t>& icon = IconDrawing(std::launch::deferred).get();
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kTextureSize) * kTextureSize * 4, 0);
        const auto copyRow = [&](int to, int from) {
            std::uint8_t* row = pixels.data() + static_cast<std::size_t>(to) * kTextureSize * 4;
            std::copy_n(icon.data() + static_cast<std::size_t>(from) * kSize * 4, kSize * 4, row);
            std::copy_n(row + (kSize - 1) * 4, 4, row + kSize * 4);
        };
        for (int y = 0; y < kSize; ++y) {
            copyRow(y, y);
        }
        copyRow(kSize, kSize - 1);
        texture->SetPixels(pixels);
        texture->Apply();
    }
    auto sprite = engine::Sprite::Create(std::move(texture));
    sprite->rect = {0.0f, 0.0f, static_cast<float>(kSize), static_cast<float>(kSize)};
    return sprite;
}

} // namespace

std::shared_ptr<engine::Sprite> ReloadIcon()
{
    // Only looked at: a run without a renderer (headless) gets a clear picture of the same size
    // and name, and a later run with one in the same process still gets the drawn picture.
    if (!engine::Renderer::Current()) {
        static const std::shared_ptr<engine::Sprite> unseen = MakeIcon(false);
        return unseen;
    }
    static const std::shared_ptr<engine::Sprite> icon = MakeIcon(true);
    return icon;
}

void PrepareReloadIcon() { IconDrawing(std::launch::deferred).wait(); }

} // namespace PEL::Presenter
