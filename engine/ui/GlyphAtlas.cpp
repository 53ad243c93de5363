/*
 * Packs glyph coverage bitmaps into square texture pages, side by side on horizontal shelves. A
 * bitmap is offered to the existing pages in order, then to a new page; once the page limit is
 * reached, everything is wiped and it goes on the first page. Page textures and their packing
 * records share one index, so both lists must grow together.
 */
#include "engine/ui/GlyphAtlas.h"

#include <algorithm>
#include <string>

#include "engine/platform/Log.h"

namespace engine {
namespace {
/// Empty pixels around every glyph, so bilinear sampling never bleeds a neighbour in.
constexpr int kPadding = 1;
} // namespace

GlyphAtlas::GlyphAtlas(int pageSize, int maxPages) : _pageSize(std::max(16, pageSize)), _maxPages(std::max(1, maxPages)) {}

void GlyphAtlas::NewPage()
{
    // White even where transparent, so filtering at a glyph's edge blends only the alpha and does
    // not darken the colour.
    auto page = std::make_shared<Texture>(_pageSize, _pageSize, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
    page->SetName("GlyphAtlas" + std::to_string(_pages.size()));
    _pages.push_back(std::move(page));
    _packing.emplace_back();
}

void GlyphAtlas::Clear()
{
    for (auto& page : _pages) {
        auto& pixels = page->MutablePixels();
        // Byte 3 of each pixel is its alpha; the RGB bytes are already white and stay so.
        for (std::size_t i = 3; i < pixels.size(); i += 4) {
            pixels[i] = 0;
        }
        page->Apply();
    }
    for (auto& packing : _packing) {
        packing = Page{};
    }
    ++_generation;
}

std::optional<GlyphAtlas::Slot> GlyphAtlas::TryPlace(std::size_t pageIndex, int width, int height)
{
    Page& page = _packing[pageIndex];
    const int w = width + kPadding;
    const int h = height + kPadding;
    // The first shelf that is tall enough (and not much taller) with room left, else a new shelf.
    Shelf* best = nullptr;
    for (Shelf& shelf : page.shelves) {
        // A bitmap 20 pixels high gives h = 21 and accepts shelves 21 to 33 high, so small glyphs
        // do not use up tall shelves.
        if (shelf.height >= h && shelf.height <= h + h / 2 + 2 && shelf.x + w <= _pageSize) {
            best = &shelf;
            break;
        }
    }
    if (!best) {
        if (page.nextY + h > _pageSize || w > _pageSize) {
            return std::nullopt;
        }
        page.shelves.push_back({page.nextY, h, 0});
        page.nextY += h;
        best = &page.shelves.back();
    }
    Slot slot;
    slot.texture = _pages[pageIndex].get();
    slot.origin = {best->x, best->y};
    slot.size = {width, height};
    // Moves past the padding too, while the slot's size and UVs cover the bitmap alone.
    best->x += w;
    const float size = static_cast<float>(_pageSize);
    slot.uvMin = glm::vec2(slot.origin) / size;
    slot.uvMax = glm::vec2(slot.origin + slot.size) / size;
    return slot;
}

std::optional<GlyphAtlas::Slot> GlyphAtlas::Add(int width, int height, const std::uint8_t* coverage, int pitch)
{
    if (!coverage || width <= 0 || height <= 0 || width + kPadding > _pageSize || height + kPadding > _pageSize) {
        return std::nullopt;
    }
    std::optional<Slot> slot;
    std::size_t pageIndex = 0;
    for (std::size_t i = 0; i < _pages.size() && !slot; ++i) {
        slot = TryPlace(i, width, height);
        // The loop ends on success, so this keeps the index of the page that took the bitmap.
        pageIndex = i;
    }
    if (!slot && static_cast<int>(_pages.size()) < _maxPages) {
        NewPage();
        pageIndex = _pages.size() - 1;
        slot = TryPlace(pageIndex, width, height);
    }
    // Reached only at the page limit; the size check at the top ensures that the wiped first page
    // has room.
    if (!slot) {
        Log::Info("UI text: the glyph atlas is full (" + std::to_string(_pages.size()) +
                  " pages); wiping it and rasterising glyphs again");
        Clear();
        pageIndex = 0;
        slot = TryPlace(pageIndex, width, height);
    }
    if (!slot) {
        return std::nullopt;
    }
    Texture& page = *_pages[pageIndex];
    auto& pixels = page.MutablePixels();
    // Texture rows run from the bottom: the bitmap's top row goes to the slot's top row.
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* source = coverage + static_cast<std::ptrdiff_t>(row) * pitch;
        // With origin.y 30 and height 10, row 0 lands on y 39 and row 9 on y 30.
        const int y = slot->origin.y + (height - 1 - row);
        std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(_pageSize) +
                          static_cast<std::size_t>(slot->origin.x)) * 4;
        for (int x = 0; x < width; ++x, at += 4) {
            pixels[at] = 255;
            pixels[at + 1] = 255;
            pixels[at + 2] = 255;
            pixels[at + 3] = source[x];
        }
    }
    page.Apply();
    return slot;
}

} // namespace engine
