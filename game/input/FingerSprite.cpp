#include "game/input/FingerSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace PEL::Presenter {

namespace {

constexpr int kWidth = 150;
constexpr int kHeight = 300;

/// Distance from `p` to the capsule a-b of radius r (negative inside).
float Capsule(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r)
{
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + t * ab)) - r;
}

std::vector<std::uint8_t> DrawFinger()
{
    engine::Texture texture(kWidth, kHeight);
    const glm::vec4 skin(1.0f, 0.84f, 0.70f, 1.0f);
    const glm::vec4 outline(0.45f, 0.30f, 0.22f, 1.0f);
    const glm::vec4 nail(1.0f, 0.93f, 0.88f, 1.0f);
    // The fingertip touches the top-left corner; the finger runs down to the right into the back
    // of the hand, which leaves the picture at the bottom right.
    const glm::vec2 tip(20.0f, 280.0f);
    const glm::vec2 knuckle(96.0f, 112.0f);
    const float fingerRadius = 19.0f;
    const glm::vec2 handTop(104.0f, 78.0f);
    const glm::vec2 handBottom(170.0f, -40.0f);
    const float handRadius = 44.0f;
    const glm::vec2 towardsTip = glm::normalize(tip - knuckle);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const float finger = Capsule(p, tip, knuckle, fingerRadius);
            const float back = Capsule(p, handTop, handBottom, handRadius);
            const float d = std::min(finger, back);
            const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (coverage <= 0.0f) {
                continue;
            }
            // A 4-pixel rim, then the skin; the nail sits on the last third of the fingertip.
            const float rim = std::clamp(d + 4.5f, 0.0f, 1.0f);
            glm::vec4 color = glm::mix(skin, outline, rim);
            const glm::vec2 nailCentre = tip - towardsTip * 6.0f;
            const float nailDistance = Capsule(p, nailCentre, nailCentre - towardsTip * 22.0f, 10.0f);
            if (nailDistance < 0.0f && rim <= 0.0f) {
                color = glm::mix(nail, skin, std::clamp(nailDistance + 1.5f, 0.0f, 1.0f));
            }
            color.a = coverage;
            texture.SetPixel(x, y, color);
        }
    }
    return texture.Pixels();
}

/// The finger is drawn once a run: every game scene built asked for the same 150 x 300 pixels
/// (some 7 million instructions, half of building the scene). Drawn by the thread that prepares
/// the start's pictures (PrepareFingerSprite), else here when first needed.
const std::shared_future<std::vector<std::uint8_t>>& FingerDrawing(std::launch policy)
{
    static const std::shared_future<std::vector<std::uint8_t>> drawing = std::async(policy, DrawFinger).share();
    return drawing;
}

} // namespace

std::shared_ptr<engine::Sprite> CreateFingerSprite(bool drawn)
{
    const auto make = [] {
        auto texture = std::make_shared<engine::Texture>(kWidth, kHeight);
        texture->SetName("Finger");
        return texture;
    };
    if (!drawn) {
        // Never looked at, never changed: one clear picture serves every build of the scene.
        static const std::shared_ptr<engine::Sprite> unseen = engine::Sprite::Create(make());
        return unseen;
    }
    auto texture = make();
    texture->SetPixels(FingerDrawing(std::launch::deferred).get());
    texture->Apply();
    return engine::Sprite::Create(std::move(texture));
}

void PrepareFingerSprite() { FingerDrawing(std::launch::deferred).wait(); }

} // namespace PEL::Presenter
