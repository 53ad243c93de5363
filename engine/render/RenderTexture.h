#pragma once

#include <memory>
#include <string>

namespace engine {

class Texture;

/// The renderer's GPU objects of a render texture (zero without a renderer).
struct RenderTextureGpuState {
    unsigned framebuffer = 0;
    unsigned colorTexture = 0;
    unsigned depthBuffer = 0;
    /// Made with the screen's layout: rows from the top (and BGRA where the driver has it).
    bool screenLayout = false;
    /// The size the GPU objects were made for.
    int width = 0;
    int height = 0;
};

/// A GPU colour (RGBA8) and depth target a camera renders into instead of the screen. Its pixels
/// reach the CPU only through ReadPixels. Creating one is fine headless; rendering into it and
/// reading it back need a renderer.
class RenderTexture {
public:
    RenderTexture(int width, int height, bool depth = true);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool HasDepth() const { return _depth; }
    /// Resizes (values below 1 become 1); the content is lost.
    void Resize(int width, int height);
    /// Stored as the screen is stored where the driver allows it (rows from the top, the window's
    /// BGRA byte order), so that a camera's copy of it (Camera::backgroundTexture) is a plain
    /// memory copy instead of a pass that shades every pixel. Drawn into and read back like any
    /// other; takes effect when the GPU copy is next made.
    void SetScreenLayout(bool screenLayout) { _screenLayout = screenLayout; }
    bool ScreenLayout() const { return _screenLayout; }

    /// Copies the whole image into `into` with its bottom-left corner at (x, y) of `into` (rows
    /// from the bottom, parts outside `into` dropped) and leaves the texture's GPU copy alone until
    /// its Apply(). Returns false, with `error` set, without a renderer or before anything was
    /// rendered into it.
    [[nodiscard]] bool ReadPixels(Texture& into, int x = 0, int y = 0, std::string* error = nullptr) const;

    /// The active render texture, which Texture::ReadPixels reads from (nullptr: none, or the
    /// one set is gone). Held weakly: setting one does not keep it alive.
    static std::shared_ptr<RenderTexture> Active();
    static void SetActive(std::shared_ptr<RenderTexture> texture);

    /// For the renderer.
    RenderTextureGpuState& Gpu() const { return _gpu; }
    static void SetReleaseHook(void (*hook)(const RenderTextureGpuState& state));

    static std::shared_ptr<RenderTexture> Create(int width, int height, bool depth = true)
    {
        return std::make_shared<RenderTexture>(width, height, depth);
    }

private:
    int _width;
    int _height;
    bool _depth;
    bool _screenLayout = false;
    mutable RenderTextureGpuState _gpu;
};

} // namespace engine
