/*
 * Keeps the ambient colour and colour space in two unlocked file-local variables, which
 * Renderer::RenderCamera reads afresh for each camera it draws.
 */
#include "engine/render/RenderSettings.h"

namespace engine {
namespace {
glm::vec3 g_ambient{0.35f, 0.35f, 0.38f};
ColorSpace g_colorSpace = ColorSpace::Gamma;
} // namespace

glm::vec3 RenderSettings::AmbientLight() { return g_ambient; }
void RenderSettings::SetAmbientLight(const glm::vec3& color) { g_ambient = color; }

ColorSpace RenderSettings::ActiveColorSpace() { return g_colorSpace; }
void RenderSettings::SetColorSpace(ColorSpace space) { g_colorSpace = space; }

} // namespace engine
