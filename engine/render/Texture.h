#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>
#include <glm/ext/vector_int4.hpp>

namespace engine {

/// An RGBA8 image kept on the CPU and mirrored on the GPU by the renderer. Pixel edits are local
/// until Apply(), which marks the texture for upload (only then does the GPU copy change). Works
/// without a GPU (headless): everything but drawing does.
class Texture {
public:
    enum class Filter { Point, Bilinear };
    /// What texture coordinates outside [0, 1] read: the edge pixels, or the image tiled again.
    enum class Wrap { Clamp, Repeat };

    Texture(int width, int height, glm::vec4 fill = glm::vec4(0.0f));
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return _width; }
    int Height() const { return _height; }
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    Filter GetFilter() const { return _filter; }
    void SetFilter(Filter filter) { _filter = filter; ++_version; }
    Wrap GetWrap() const { return _wrap; }
    /// Clamp by default; Repeat for surfaces whose coordinates run on (a scrolling pattern).
    void SetWrap(Wrap wrap) { _wrap = wrap; ++_version; }

    /// Colour at (x, y), row 0 at the bottom; outside the image reads the nearest edge pixel.
    glm::vec4 GetPixel(int x, int y) const;
    /// Sets one pixel (ignored outside the image).
    void SetPixel(int x, int y, const glm::vec4& color);
    /// Every pixel, rows from the bottom, RGBA8.
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
    /// Replaces every pixel; `rgba` must hold width*height*4 bytes (else ignored, returns false).
    bool SetPixels(const std::vector<std::uint8_t>& rgba);
    std::vector<std::uint8_t>& MutablePixels() { return _pixels; }
    /// Every pixel as a colour with channels 0 to 1, rows from the bottom.
    std::vector<glm::vec4> GetPixels() const;
    /// Replaces every pixel (channels clamped to 0..1 and rounded to bytes); `colors` must hold
    /// width*height colours (else ignored, returns false).
    bool SetPixels(const std::vector<glm::vec4>& colors);
    /// Copies the rectangle `rect` (x, y, width, height, from the bottom left) of the active
    /// render texture into this texture with its bottom-left corner at (destX, destY); the GPU
    /// copy changes at the next Apply(). False, with `error` set and nothing changed, without an
    /// active render texture, without a renderer (headless) or before anything was rendered into it.
    [[nodiscard]] bool ReadPixels(const glm::ivec4& rect, int destX, int destY, std::string* error = nullptr);
    /// Resizes, dropping the content.
    void Resize(int width, int height);

    /// Marks the pixels for upload on the next draw that uses the texture.
    void Apply() { ++_version; }
    /// Grows with each Apply(); the renderer uploads when it differs from what it uploaded.
    std::uint64_t Version() const { return _version; }

    /// The renderer's GPU object for this texture (0: none yet). Owned by the renderer.
    unsigned GpuHandle() const { return _gpuHandle; }
    void SetGpuHandle(unsigned handle, std::uint64_t uploadedVersion) const
    {
        _gpuHandle = handle;
        _uploadedVersion = uploadedVersion;
    }
    std::uint64_t UploadedVersion() const { return _uploadedVersion; }

    /// Called when a texture with a GPU copy is destroyed (the renderer frees the GPU object).
    static void SetReleaseHook(void (*hook)(unsigned handle));

    /// A 1x1 opaque white texture shared by the process (untextured draws).
    static const std::shared_ptr<Texture>& White();

private:
    int _width;
    int _height;
    std::string _name;
    Filter _filter = Filter::Bilinear;
    Wrap _wrap = Wrap::Clamp;
    std::vector<std::uint8_t> _pixels;
    std::uint64_t _version = 1;
    mutable unsigned _gpuHandle = 0;
    mutable std::uint64_t _uploadedVersion = 0;
};

} // namespace engine
