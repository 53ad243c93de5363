#include "engine/render/ColorSpace.h"

#include <algorithm>
#include <cmath>

namespace engine {

float LinearToGammaSpace(float value)
{
    const float v = std::clamp(value, 0.0f, 1.0f);
    // The curve's constants overshoot 1 by a rounding step at the top; keep white white.
    return v <= 0.0031308f ? v * 12.92f : std::min(1.0f, 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f);
}

float GammaToLinearSpace(float value)
{
    const float v = std::clamp(value, 0.0f, 1.0f);
    return v <= 0.04045f ? v / 12.92f : std::min(1.0f, std::pow((v + 0.055f) / 1.055f, 2.4f));
}

} // namespace engine
