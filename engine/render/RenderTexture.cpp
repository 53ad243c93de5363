#include "engine/render/RenderTexture.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace engine {
namespace {
void (*g_releaseHook)(const RenderTextureGpuState&) = nullptr;
} // namespace

RenderTexture::RenderTexture(int width, int height, bool depth)
    : _width(std::max(1, width)), _height(std::max(1, height)), _depth(depth)
{
}

RenderTexture::~RenderTexture()
{
    if (_gpu.framebuffer != 0 && g_releaseHook) {
        g_releaseHook(_gpu);
    }
}

void RenderTexture::Resize(int width, int height)
{
    _width = std::max(1, width);
    _height = std::max(1, height);
}

void RenderTexture::SetReleaseHook(void (*hook)(const RenderTextureGpuState& state)) { g_releaseHook = hook; }

bool RenderTexture::ReadPixels(Texture& into, int x, int y, std::string* error) const
{
    Renderer* renderer = Renderer::Current();
    if (!renderer) {
        if (error) {
            *error = "no renderer (headless): a render texture has no pixels to read";
        }
        return false;
    }
    return renderer->ReadPixels(*this, into, x, y, error);
}

} // namespace engine
