#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/Texture.h"

namespace engine {

/// Pages of glyph bitmaps for text quads: white RGB with the coverage in alpha, packed in shelves.
/// A full page opens a new one; once `maxPages` are full every page is wiped and Generation()
/// grows, which tells fonts to forget their glyph slots (labels lay out again). Pages live as long
/// as the atlas, so texture pointers in draw lists stay valid.
class GlyphAtlas {
public:
    /// Where a glyph bitmap lies: its page and its texture coordinates (uvMin at the bitmap's
    /// bottom-left corner).
    struct Slot {
        const Texture* texture = nullptr;
        glm::ivec2 origin{0};
        glm::ivec2 size{0};
        glm::vec2 uvMin{0.0f};
        glm::vec2 uvMax{0.0f};
    };

    /// Pages of `pageSize` squared pixels (at least 16), at most `maxPages` (at least 1).
    explicit GlyphAtlas(int pageSize = 512, int maxPages = 8);

    /// Copies a coverage bitmap of `width` x `height` bytes (rows from the top, `pitch` bytes per
    /// row) into a page and marks the page for upload. Empty when the bitmap is larger than a page.
    std::optional<Slot> Add(int width, int height, const std::uint8_t* coverage, int pitch);

    const std::vector<std::shared_ptr<Texture>>& Pages() const { return _pages; }
    int PageSize() const { return _pageSize; }
    /// Grows each time the pages are wiped.
    std::uint64_t Generation() const { return _generation; }
    /// Wipes every page (slots handed out before no longer hold their glyphs).
    void Clear();

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };
    struct Page {
        std::vector<Shelf> shelves;
        int nextY = 0;
    };

    std::optional<Slot> TryPlace(std::size_t page, int width, int height);
    void NewPage();

    int _pageSize;
    int _maxPages;
    std::vector<std::shared_ptr<Texture>> _pages;
    std::vector<Page> _packing;
    std::uint64_t _generation = 0;
};

} // namespace engine
