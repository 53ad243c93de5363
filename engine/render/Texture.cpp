#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {
void (*g_releaseHook)(unsigned) = nullptr;

/// Rounds to the nearest byte, halves up (as lround does for these values, without its call); 0
/// for NaN.
std::uint8_t ToByte(float value)
{
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 1.0f) {
        return 255;
    }
    // The fraction of a product below 256 is exact, so the half is told exactly (adding 0.5 and
    // truncating is not: 0.49999997 + 0.5 rounds to 1).
    const float scaled = value * 255.0f;
    const int whole = static_cast<int>(scaled);
    return static_cast<std::uint8_t>(whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}
} // namespace

Texture::Texture(int width, int height, glm::vec4 fill) : _width(std::max(1, width)), _height(std::max(1, height))
{
    _pixels.resize(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4);
    const std::uint8_t rgba[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    if ((rgba[0] | rgba[1] | rgba[2] | rgba[3]) == 0) {
        // Clear, as the resize left it.
        return;
    }
    // One pixel, then the filled part copied onto the rest, doubling (a glyph page is 1 MB).
    std::memcpy(_pixels.data(), rgba, 4);
    for (std::size_t filled = 4; filled < _pixels.size(); filled *= 2) {
        std::memcpy(_pixels.data() + filled, _pixels.data(), std::min(filled, _pixels.size() - filled));
    }
}

Texture::~Texture()
{
    if (_gpuHandle != 0 && g_releaseHook) {
        g_releaseHook(_gpuHandle);
    }
}

glm::vec4 Texture::GetPixel(int x, int y) const
{
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) * 4;
    return {_pixels[at] / 255.0f, _pixels[at + 1] / 255.0f, _pixels[at + 2] / 255.0f, _pixels[at + 3] / 255.0f};
}

void Texture::SetPixel(int x, int y, const glm::vec4& color)
{
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return;
    }
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) * 4;
    _pixels[at] = ToByte(color.r);
    _pixels[at + 1] = ToByte(color.g);
    _pixels[at + 2] = ToByte(color.b);
    _pixels[at + 3] = ToByte(color.a);
}

bool Texture::SetPixels(const std::vector<std::uint8_t>& rgba)
{
    if (rgba.size() != _pixels.size()) {
        return false;
    }
    _pixels = rgba;
    return true;
}

std::vector<glm::vec4> Texture::GetPixels() const
{
    std::vector<glm::vec4> colors(_pixels.size() / 4);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        colors[i] = glm::vec4(_pixels[i * 4], _pixels[i * 4 + 1], _pixels[i * 4 + 2], _pixels[i * 4 + 3]) / 255.0f;
    }
    return colors;
}

bool Texture::SetPixels(const std::vector<glm::vec4>& colors)
{
    if (colors.size() * 4 != _pixels.size()) {
        return false;
    }
    for (std::size_t i = 0; i < colors.size(); ++i) {
        _pixels[i * 4] = ToByte(colors[i].r);
        _pixels[i * 4 + 1] = ToByte(colors[i].g);
        _pixels[i * 4 + 2] = ToByte(colors[i].b);
        _pixels[i * 4 + 3] = ToByte(colors[i].a);
    }
    return true;
}

bool Texture::ReadPixels(const glm::ivec4& rect, int destX, int destY, std::string* error)
{
    const std::shared_ptr<RenderTexture> source = RenderTexture::Active();
    if (!source) {
        if (error) {
            *error = "no active render texture to read from";
        }
        return false;
    }
    Renderer* renderer = Renderer::Current();
    if (!renderer) {
        if (error) {
            *error = "no renderer (headless): a render texture has no pixels to read";
        }
        return false;
    }
    return renderer->ReadPixels(*source, rect, *this, destX, destY, error);
}

void Texture::Resize(int width, int height)
{
    _width = std::max(1, width);
    _height = std::max(1, height);
    _pixels.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4, 0);
    ++_version;
}

void Texture::SetReleaseHook(void (*hook)(unsigned handle)) { g_releaseHook = hook; }

const std::shared_ptr<Texture>& Texture::White()
{
    static const std::shared_ptr<Texture> white = [] {
        auto texture = std::make_shared<Texture>(1, 1, glm::vec4(1.0f));
        texture->SetName("White");
        return texture;
    }();
    return white;
}

} // namespace engine
