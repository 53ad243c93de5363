/*
 * Converts between image files, whose rows run from the top, and RGBA pixels stored from the
 * bottom row up. Both directions copy row by row in reverse through stb, four bytes per pixel.
 * Failures come back as false or a null texture, with a message if the caller passed somewhere to
 * put it.
 */
#include "engine/render/ImageFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Debian's libstb ships the implementations in libstb.so: no *_IMPLEMENTATION here.
#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {
namespace {
void SetError(std::string* error, std::string text)
{
    if (error) {
        *error = std::move(text);
    }
}

void WriteToFile(void* context, void* data, int size)
{
    auto* file = static_cast<std::FILE*>(context);
    if (size > 0) {
        // The callback cannot return a failure to stb; a short write sets the stream's error flag,
        // which WritePng tests after encoding.
        std::fwrite(data, 1, static_cast<std::size_t>(size), file);
    }
}
} // namespace

bool ImageFile::WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgbaBottomUp,
                         std::string* error)
{
    // Widening before multiplying keeps large dimensions from overflowing int. A 2x3 image must
    // have exactly 24 bytes.
    if (width <= 0 || height <= 0 ||
        rgbaBottomUp.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        SetError(error, "cannot write " + path + ": " + std::to_string(rgbaBottomUp.size()) +
                            " bytes do not make a " + std::to_string(width) + "x" + std::to_string(height) +
                            " RGBA image");
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        SetError(error, "cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    // PNG rows run from the top.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> topDown(rgbaBottomUp.size());
    for (int row = 0; row < height; ++row) {
        // With height 3, output row 0 takes source row 2, row 1 stays in the middle and row 2
        // takes source row 0.
        std::memcpy(topDown.data() + static_cast<std::size_t>(row) * stride,
                    rgbaBottomUp.data() + static_cast<std::size_t>(height - 1 - row) * stride, stride);
    }
    const int written = stbi_write_png_to_func(WriteToFile, file, width, height, 4, topDown.data(),
                                               static_cast<int>(stride));
    // Flushing pushes out buffered bytes, so a full disk is noticed here. The close is a separate
    // statement because it must happen even when the flush failed.
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    if (!written || !flushed || !closed) {
        SetError(error, "cannot write " + path + ": " + (written ? std::strerror(errno) : "PNG encoding failed"));
        // A partly written file is removed, so a failed call leaves no broken PNG under this name.
        std::remove(path.c_str());
        return false;
    }
    return true;
}

bool ImageFile::WritePng(const std::string& path, const Texture& texture, std::string* error)
{
    return WritePng(path, texture.Width(), texture.Height(), texture.Pixels(), error);
}

std::shared_ptr<Texture> ImageFile::LoadTexture(const std::string& path, std::string* error)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 makes stb expand every image to RGBA; `channels` receives the file's own count
    // and does not affect the copy.
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) {
        const char* reason = stbi_failure_reason();
        SetError(error, "cannot read image " + path + ": " + (reason ? reason : "unknown error"));
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(width, height);
    std::vector<std::uint8_t>& pixels = texture->MutablePixels();
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(height - 1 - row) * stride,
                    data + static_cast<std::size_t>(row) * stride, stride);
    }
    // The pixels now live in the texture, so stb's buffer can go.
    stbi_image_free(data);
    const std::size_t slash = path.find_last_of('/');
    // The name is the part after the last slash: "ui/icon.png" gives "icon.png".
    texture->SetName(slash == std::string::npos ? path : path.substr(slash + 1));
    // Apply comes after the rows are copied, since it marks the pixels as changed for the next
    // upload.
    texture->Apply();
    return texture;
}

} // namespace engine
