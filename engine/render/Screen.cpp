#include "engine/render/Screen.h"

#include <algorithm>

namespace engine {
namespace {
int g_width = Screen::kReferenceWidth;
int g_height = Screen::kReferenceHeight;
} // namespace

int Screen::Width() { return g_width; }
int Screen::Height() { return g_height; }
glm::vec2 Screen::Size() { return {static_cast<float>(g_width), static_cast<float>(g_height)}; }

void Screen::SetSize(int width, int height)
{
    g_width = std::max(1, width);
    g_height = std::max(1, height);
}

void Screen::Reset() { SetSize(kReferenceWidth, kReferenceHeight); }

} // namespace engine
