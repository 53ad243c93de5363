/*
 * Holds the wanted size and flags of a render target, while the renderer creates the GPU objects
 * and stores their handles in it. Destruction hands them back through the installed hook, so no GL
 * is called here.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace engine {
namespace {
void (*g_releaseHook)(const RenderTextureGpuState&) = nullptr;
std::weak_ptr<RenderTexture> g_active;
} // namespace

RenderTexture::RenderTexture(int width, int height, bool depth)
    : _width(std::max(1, width)), _height(std::max(1, height)), _depth(depth)
{
}

RenderTexture::~RenderTexture()
{
    if (_gpu.framebuffer != 0 && g_releaseHook) {
        // Pass _gpu itself, not a copy: ReleaseTarget finds the renderer's list entry by its
        // address.
        g_releaseHook(_gpu);
    }
}

void RenderTexture::Resize(int width, int height)
{
    // The GPU objects keep their old size until Renderer::EnsureTarget notices the mismatch and
    // rebuilds them.
    _width = std::max(1, width);
    _height = std::max(1, height);
}

std::shared_ptr<RenderTexture> RenderTexture::Active() { return g_active.lock(); }
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> texture) { g_active = texture; }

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
