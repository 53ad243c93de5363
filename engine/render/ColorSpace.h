#pragma once

namespace engine {

/// The colour space the renderer shades in (values as the project setting stores them).
enum class ColorSpace : int {
    /// Colours and texels are shaded as the sRGB-encoded values they are stored as.
    Gamma = 0,
    /// Colours and texels are decoded to linear light before shading; the screen receives the
    /// result encoded back to sRGB, a render texture keeps the linear values.
    Linear = 1,
};

/// One colour channel from linear light to its sRGB encoding (the exact piecewise sRGB curve);
/// values outside 0..1 are clamped.
float LinearToGammaSpace(float value);
/// One colour channel from its sRGB encoding to linear light; values outside 0..1 are clamped.
float GammaToLinearSpace(float value);

} // namespace engine
