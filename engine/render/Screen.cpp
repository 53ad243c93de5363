/*
 * Keeps the drawable size and the safe insets as state shared by the whole process, which the
 * static accessors read back. The setters clamp before storing, so neither dimension is ever below
 * 1 and no inset is negative.
 */
#include "engine/render/Screen.h"

#include <algorithm>

#include <glm/common.hpp>

namespace engine {
namespace {
int g_width = Screen::kReferenceWidth;
int g_height = Screen::kReferenceHeight;
glm::vec2 g_safeLow(0.0f);
glm::vec2 g_safeHigh(0.0f);
} // namespace

int Screen::Width() { return g_width; }
int Screen::Height() { return g_height; }
glm::vec2 Screen::Size() { return {static_cast<float>(g_width), static_cast<float>(g_height)}; }

void Screen::SetSize(int width, int height)
{
    g_width = std::max(1, width);
    g_height = std::max(1, height);
}

void Screen::SetSafeInsets(glm::vec2 low, glm::vec2 high)
{
    // Clamped per component: (-5, 12) is stored as (0, 12).
    g_safeLow = glm::max(low, glm::vec2(0.0f));
    g_safeHigh = glm::max(high, glm::vec2(0.0f));
}

glm::vec2 Screen::SafeInsetLow() { return g_safeLow; }
glm::vec2 Screen::SafeInsetHigh() { return g_safeHigh; }

void Screen::Reset()
{
    SetSize(kReferenceWidth, kReferenceHeight);
    SetSafeInsets(glm::vec2(0.0f), glm::vec2(0.0f));
}

} // namespace engine
