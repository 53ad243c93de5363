#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

/// Each half of the rounded texture is kHalf x kHalf texels: a disc filling it.
constexpr int kHalf = 64;

/// The rounded texture: left half a disc with a one-texel soft rim, right half a disc whose alpha
/// falls off smoothly from the centre to the rim (a shadow's blur).
std::shared_ptr<Texture> DrawRoundedTexture()
{
    auto texture = std::make_shared<Texture>(kHalf * 2, kHalf);
    texture->SetName("UiRounded");
    texture->SetFilter(Texture::Filter::Bilinear);
    std::vector<std::uint8_t>& pixels = texture->MutablePixels();
    const float centre = kHalf * 0.5f;
    for (int y = 0; y < kHalf; ++y) {
        for (int x = 0; x < kHalf; ++x) {
            const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre) / centre;
            // Disc: full inside, a rim one texel wide for anti-aliasing.
            const float disc = std::clamp((1.0f - d) * centre + 0.5f, 0.0f, 1.0f);
            // Shadow: smooth from 1 at the centre to 0 at the rim.
            const float t = std::clamp(d, 0.0f, 1.0f);
            const float shadow = 1.0f - t * t * (3.0f - 2.0f * t);
            const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255.0f)); };
            std::uint8_t* left = &pixels[static_cast<std::size_t>((y * kHalf * 2 + x) * 4)];
            std::uint8_t* right = left + kHalf * 4;
            left[0] = left[1] = left[2] = 255;
            left[3] = byte(disc);
            right[0] = right[1] = right[2] = 255;
            right[3] = byte(shadow);
        }
    }
    texture->Apply();
    return texture;
}

/// Nine quads covering `min`..`max` with corners `corner` pixels wide, cut from the texture's
/// half starting at u = `u0` (each half is 0.5 wide in u): corners from the disc's quarters, edges
/// and the middle from its centre line, so that they stretch without blurring.
void AppendNineSlice(DrawList2D& list, const Texture* texture, glm::vec2 min, glm::vec2 max, float corner, float u0,
                     const glm::vec4& color)
{
    const float xs[4] = {min.x, min.x + corner, max.x - corner, max.x};
    const float ys[4] = {min.y, min.y + corner, max.y - corner, max.y};
    const float us[4] = {u0, u0 + 0.25f, u0 + 0.25f, u0 + 0.5f};
    const float vs[4] = {0.0f, 0.5f, 0.5f, 1.0f};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) {
                continue;
            }
            Quad2D quad;
            quad.min = {xs[i], ys[j]};
            quad.max = {xs[i + 1], ys[j + 1]};
            quad.uvMin = {us[i], vs[j]};
            quad.uvMax = {us[i + 1], vs[j + 1]};
            quad.color = color;
            quad.texture = texture;
            list.quads.push_back(quad);
        }
    }
}

} // namespace

const std::shared_ptr<Texture>& Image::RoundedTexture()
{
    static const std::shared_ptr<Texture> texture = DrawRoundedTexture();
    return texture;
}

void Image::AppendQuads(DrawList2D& list, const UiSpace& space, float groupAlpha)
{
    Quad2D quad;
    quad.min = space.rect.min;
    quad.max = space.rect.max;
    quad.color = Color();
    quad.color.a *= groupAlpha;
    if (quad.color.a <= 0.0f || space.rect.Width() <= 0.0f || space.rect.Height() <= 0.0f) {
        return;
    }
    if (_sprite && _sprite->texture) {
        const Texture& texture = *_sprite->texture;
        const glm::vec2 size(static_cast<float>(texture.Width()), static_cast<float>(texture.Height()));
        quad.texture = &texture;
        quad.uvMin = glm::vec2(_sprite->rect.x, _sprite->rect.y) / size;
        quad.uvMax = glm::vec2(_sprite->rect.x + _sprite->rect.z, _sprite->rect.y + _sprite->rect.w) / size;
        list.quads.push_back(quad);
        return;
    }
    const float scale = std::min(std::abs(space.pixelScale.x), std::abs(space.pixelScale.y));
    const float corner = std::min(_cornerRadius * scale, std::min(space.rect.Width(), space.rect.Height()) * 0.5f);
    const Texture* rounded = RoundedTexture().get();
    if (_shadow.blur > 0.0f && _shadow.alpha > 0.0f) {
        // The shadow's soft rim spreads `blur` outside the image's outline, half of it inwards.
        const float blur = _shadow.blur * scale;
        const glm::vec2 offset = _shadow.offset * space.pixelScale;
        const glm::vec4 shade{0.0f, 0.0f, 0.0f, quad.color.a * std::clamp(_shadow.alpha, 0.0f, 1.0f)};
        const glm::vec2 min = quad.min + offset - glm::vec2(blur * 0.5f);
        const glm::vec2 max = quad.max + offset + glm::vec2(blur * 0.5f);
        const float spread = std::min(corner + blur, std::min(max.x - min.x, max.y - min.y) * 0.5f);
        AppendNineSlice(list, rounded, min, max, spread, 0.5f, shade);
    }
    if (corner < 0.5f) {
        list.quads.push_back(quad);
        return;
    }
    AppendNineSlice(list, rounded, quad.min, quad.max, corner, 0.0f, quad.color);
}

void Image::DumpState(nlohmann::json& out) const
{
    Graphic::DumpState(out);
    out["sprite"] = _sprite && _sprite->texture ? _sprite->texture->Name() : "";
}

} // namespace engine
