#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

/// PNG files to and from textures. Rows in memory run from the bottom (as in Texture); files store
/// them from the top, so both directions flip.
class ImageFile {
public:
    /// Writes RGBA8 pixels (rows from the bottom) as a PNG. False with `error` set when the file
    /// cannot be written or the pixel count does not match.
    [[nodiscard]] static bool WritePng(const std::string& path, int width, int height,
                                       const std::vector<std::uint8_t>& rgbaBottomUp, std::string* error = nullptr);
    [[nodiscard]] static bool WritePng(const std::string& path, const Texture& texture, std::string* error = nullptr);
    /// Reads a PNG (or any image stb_image reads) into a new texture named after the file; nullptr
    /// with `error` set when it cannot be read.
    static std::shared_ptr<Texture> LoadTexture(const std::string& path, std::string* error = nullptr);
};

} // namespace engine
