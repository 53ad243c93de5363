/*
 * Keeps one process-wide drawable size and an optional source function that takes precedence over
 * it.
 */
#include "engine/ui/UiScreen.h"

#include <algorithm>

namespace engine {
namespace {
glm::ivec2 g_size = UiScreen::kDefaultSize;
std::function<glm::ivec2()> g_source;
} // namespace

glm::ivec2 UiScreen::Size()
{
    const glm::ivec2 size = g_source ? g_source() : g_size;
    return {std::max(0, size.x), std::max(0, size.y)};
}

void UiScreen::SetSize(glm::ivec2 size) { g_size = size; }

// The stored size stays untouched, so it applies again once the source is removed.
void UiScreen::SetSource(std::function<glm::ivec2()> source) { g_source = std::move(source); }

void UiScreen::Reset()
{
    g_size = kDefaultSize;
    g_source = nullptr;
}

} // namespace engine
