/*
 * Lays styled runs out as glyph quads, character cells and underline bars, then answers link
 * lookups and emits draw quads from that result. BuildOnce works in four passes: runs become items
 * with glyphs and advances, items are cut into lines, lines are measured, and lines are placed
 * downwards with y pointing up. The layout stays in reference pixels, and AppendQuads converts it
 * to the screen. Glyphs refer to places in the font's atlas, so Build repeats the work if the
 * font's generation changed meanwhile.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"

namespace engine {
namespace {

// The largest index, which no item can have, marks a line that has no break opportunity yet.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
/// Slack on the wrap width, so text measured at exactly the width does not wrap.
constexpr float kWrapSlack = 0.01f;

// One character on its way through the passes. Its advance and metrics are already in reference
// pixels, while the glyph's own bearing and size stay in rasterised pixels until placement
// multiplies them by toReference.
struct Item {
    char32_t codepoint = 0;
    std::size_t run = 0;
    bool newline = false;
    bool space = false;
    int pixelSize = 1;
    /// Reference pixels per rasterised pixel.
    float toReference = 1.0f;
    GlyphInfo glyph;
    float advance = 0.0f;
    FontMetrics metrics;
};

bool IsSpace(char32_t c) { return c == U' ' || c == U'\u3000' || c == U'\u00A0'; }

/// Characters a line may not start with (closing punctuation, small kana, prolonged sound mark).
bool NoLineStart(char32_t c)
{
    static constexpr std::u32string_view kChars =
        U",.!?:;)]}%\u2019\u201D\u3001\u3002\uFF0C\uFF0E\u30FB\uFF1A\uFF1B\uFF1F\uFF01\u30FC\uFF09\u300D\u300F"
        U"\u3011\u3009\u300B\u3015\uFF3D\uFF5D\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E"
        U"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6\u2026\u2025\u309D\u309E\u30FD\u30FE\u3005";
    return kChars.find(c) != std::u32string_view::npos;
}

/// Characters a line may not end with (opening brackets).
bool NoLineEnd(char32_t c)
{
    static constexpr std::u32string_view kChars = U"([{\u2018\u201C\uFF08\u300C\u300E\u3010\u3008\u300A\u3014\uFF3B\uFF5B";
    return kChars.find(c) != std::u32string_view::npos;
}

// Needs an index of at least 1. The order of the tests matters: a preceding space allows a break
// before the bracket and punctuation rules are asked, and those rules override the freedom to
// break beside wide characters. Other text breaks only after a hyphen, and hyphens in a row stay
// together: "a--b" can break only before the b.
bool CanBreakBefore(const std::vector<Item>& items, std::size_t i)
{
    const Item& previous = items[i - 1];
    const Item& current = items[i];
    if (current.space) {
        return false; // spaces hang at the end of a line
    }
    if (previous.space) {
        return true;
    }
    if (NoLineStart(current.codepoint) || NoLineEnd(previous.codepoint)) {
        return false;
    }
    if (IsWideCharacter(previous.codepoint) || IsWideCharacter(current.codepoint)) {
        return true;
    }
    return previous.codepoint == U'-' && current.codepoint != U'-';
}

} // namespace

TextLayout TextLayout::Build(Font& font, const std::vector<TextRun>& runs, const TextLayoutSettings& settings)
{
    TextLayout layout;
    layout.BuildOnce(font, runs, settings);
    if (layout._generation != font.Generation()) {
        // The atlas was wiped while the glyphs were placed: once more, into the fresh atlas.
        layout = TextLayout();
        layout.BuildOnce(font, runs, settings);
    }
    return layout;
}

void TextLayout::BuildOnce(Font& font, const std::vector<TextRun>& runs, const TextLayoutSettings& settings)
{
    // Read before the first glyph is requested, so that a wipe at any later point shows up as a
    // mismatch in Build.
    _generation = font.Generation();
    const float rasterScale = settings.rasterScale > 0.0f && std::isfinite(settings.rasterScale) ? settings.rasterScale : 1.0f;
    // An unusable font size gives an empty layout, whereas a bad raster scale or line spacing
    // falls back to 1. A line spacing of 0 is accepted.
    const float baseSize = settings.fontSize > 0.0f && std::isfinite(settings.fontSize) ? settings.fontSize : 0.0f;
    const float lineSpacing = settings.lineSpacing >= 0.0f && std::isfinite(settings.lineSpacing) ? settings.lineSpacing : 1.0f;
    if (baseSize <= 0.0f) {
        return;
    }

    // 1. Characters with their glyphs, advances and metrics, in reference pixels.
    std::vector<Item> items;
    // -1 means no link. Runs with the same ID share one entry in _links, so a link split by a
    // style change keeps one index.
    std::vector<int> runLinks(runs.size(), -1);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const TextStyle& style = runs[r].style;
        if (!style.link.empty()) {
            auto found = std::find(_links.begin(), _links.end(), style.link);
            if (found == _links.end()) {
                _links.push_back(style.link);
                found = _links.end() - 1;
            }
            runLinks[r] = static_cast<int>(found - _links.begin());
        }
        const float size = baseSize * (style.sizeScale > 0.0f && std::isfinite(style.sizeScale) ? style.sizeScale : 1.0f);
        // Glyphs are rasterised at a whole pixel size and scaled back to the exact one: size 15 at
        // scale 1.5 is 22.5, rasterised at 23, and toReference is 15 / 23, about 0.65. Above 512
        // pixels the same factor enlarges the glyphs.
        const int pixelSize = std::clamp(static_cast<int>(std::lround(size * rasterScale)), 1, 512);
        const float toReference = size / static_cast<float>(pixelSize);
        const FontStyle fontStyle = style.bold ? FontStyle::Bold : FontStyle::Regular;
        FontMetrics metrics = font.Metrics(pixelSize, fontStyle);
        metrics.ascender *= toReference;
        metrics.descender *= toReference;
        metrics.lineHeight *= toReference;
        metrics.underlineOffset *= toReference;
        metrics.underlineThickness *= toReference;
        for (char32_t c : DecodeUtf8(runs[r].text)) {
            if (c == U'\t') {
                c = U' ';
            }
            Item item;
            item.codepoint = c;
            item.run = r;
            item.pixelSize = pixelSize;
            item.toReference = toReference;
            item.metrics = metrics;
            if (c == U'\n') {
                // The newline stays among the items, without a glyph, because it ends a line and
                // lends its metrics to an empty one.
                item.newline = true;
                items.push_back(item);
                continue;
            }
            // Other control characters are dropped, so a carriage return before a newline adds no
            // width and no second break.
            if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
                continue;
            }
            item.space = IsSpace(c);
            item.glyph = font.Glyph(c, pixelSize, fontStyle);
            item.advance = item.glyph.advance * toReference;
            // Kerning against the previous character of the same run.
            if (!items.empty() && items.back().run == r && !items.back().newline) {
                // The correction goes into the previous character's advance, so wrapping, line
                // widths and cells all take it into account.
                items.back().advance += font.Kerning(items.back().glyph, item.glyph, pixelSize, fontStyle) * toReference;
            }
            items.push_back(item);
        }
    }
    if (items.empty()) {
        return;
    }

    // 2. Lines: [begin, end) ranges of items, newlines left out.
    struct Range {
        std::size_t begin;
        std::size_t end;
        std::size_t styleItem; // whose metrics an empty line takes
    };
    std::vector<Range> ranges;
    const bool wrap = settings.wrapWidth > 0.0f;
    std::size_t begin = 0;
    std::size_t i = 0;
    float width = 0.0f;
    std::size_t lastBreak = kNone;
    while (i < items.size()) {
        const Item& item = items[i];
        if (item.newline) {
            ranges.push_back({begin, i, i});
            begin = i + 1;
            i = begin;
            width = 0.0f;
            lastBreak = kNone;
            continue;
        }
        // Noted before the overflow test, so a word whose first character no longer fits can break
        // right in front of it.
        if (i > begin && CanBreakBefore(items, i)) {
            lastBreak = i;
        }
        // Spaces never start a new line, however far they run over. Requiring one item on the line
        // guarantees progress even when a single character is wider than the wrap width.
        if (wrap && !item.space && i > begin && width + item.advance > settings.wrapWidth + kWrapSlack) {
            // Without a break opportunity the line is cut at this very character. Otherwise the
            // scan goes back and measures the tail again: with advances of 10 and a width of 45,
            // "ab cd" overflows at d, the break is before c, and c is measured afresh on the next
            // line.
            const std::size_t at = lastBreak != kNone && lastBreak > begin ? lastBreak : i;
            ranges.push_back({begin, at, begin});
            begin = at;
            i = begin;
            width = 0.0f;
            lastBreak = kNone;
            continue;
        }
        width += item.advance;
        ++i;
    }
    // Text ending in a newline leaves begin at the end of the items, which adds an empty last line
    // with that newline's metrics.
    ranges.push_back({begin, items.size(), begin < items.size() ? begin : items.size() - 1});

    // 3. Line heights and widths.
    struct LineBox {
        float width = 0.0f;
        float height = 0.0f;
        float ascender = 0.0f;
        float descender = 0.0f;
    };
    std::vector<LineBox> boxes;
    float totalHeight = 0.0f;
    for (const Range& range : ranges) {
        LineBox box;
        auto include = [&](const Item& item) {
            // The tallest character sets the line's height. The line-height factor changes only
            // the spacing, not the ascender or descender.
            const float lineHeight = item.metrics.lineHeight * runs[item.run].style.lineHeightScale;
            box.height = std::max(box.height, lineHeight);
            box.ascender = std::max(box.ascender, item.metrics.ascender);
            box.descender = std::max(box.descender, item.metrics.descender);
        };
        if (range.begin == range.end) {
            include(items[range.styleItem]);
        }
        float pen = 0.0f;
        for (std::size_t k = range.begin; k < range.end; ++k) {
            include(items[k]);
            pen += items[k].advance;
            if (!items[k].space) {
                // The width ends at the last character that is not a space, so trailing spaces do
                // not shift centred or right-aligned text; spaces between words still count
                // through the pen.
                box.width = pen;
            }
        }
        box.height *= lineSpacing;
        totalHeight += box.height;
        boxes.push_back(box);
    }

    // 4. Placement: lines from the top of the block, aligned in the box.
    float top = totalHeight;
    if (settings.vertical == VerticalAlign::Top) {
        top = settings.box.y;
    } else if (settings.vertical == VerticalAlign::Middle) {
        top = (settings.box.y + totalHeight) * 0.5f;
    }
    float widest = 0.0f;
    for (std::size_t l = 0; l < ranges.size(); ++l) {
        const Range& range = ranges[l];
        const LineBox& box = boxes[l];
        widest = std::max(widest, box.width);
        // The height left over by ascender and descender is split evenly above and below. With top
        // 100, height 20, ascender 12 and descender 4, the baseline is 100 - 2 - 12 = 86. A tight
        // line height makes the remainder negative, and the glyphs then reach out of the line on
        // both sides.
        const float baseline = top - (box.height - (box.ascender + box.descender)) * 0.5f - box.ascender;
        float pen = 0.0f;
        if (settings.horizontal == HorizontalAlign::Center) {
            pen = (settings.box.x - box.width) * 0.5f;
        } else if (settings.horizontal == HorizontalAlign::Right) {
            pen = settings.box.x - box.width;
        }
        const float lineLeft = pen;
        TextLine line;
        line.firstGlyph = _glyphs.size();
        line.width = box.width;
        line.top = top;
        line.height = box.height;
        line.baseline = baseline;
        for (std::size_t k = range.begin; k < range.end; ++k) {
            const Item& item = items[k];
            const TextStyle& style = runs[item.run].style;
            LaidOutGlyph glyph;
            glyph.codepoint = item.codepoint;
            glyph.advance = item.advance;
            glyph.line = static_cast<int>(l);
            glyph.link = runLinks[item.run];
            if (style.color) {
                glyph.color = *style.color;
                glyph.ownColor = true;
            }
            // The cell covers the full advance and line height, so links can be hit on spaces and
            // between glyph shapes too.
            glyph.cell = {{pen, top - box.height}, {pen + item.advance, top}};
            if (item.glyph.texture) {
                const float k2r = item.toReference;
                // The vertical bearing is the bitmap's top above the baseline, so subtracting its
                // height gives the bottom: bearing 10, height 12 and factor 0.5 put it 1 below the
                // baseline.
                const glm::vec2 min(pen + item.glyph.bearing.x * k2r,
                                    baseline + (item.glyph.bearing.y - static_cast<float>(item.glyph.size.y)) * k2r);
                glyph.quad = {min, min + glm::vec2(item.glyph.size) * k2r};
                glyph.texture = item.glyph.texture;
                glyph.uvMin = item.glyph.uvMin;
                glyph.uvMax = item.glyph.uvMax;
            }
            // Underlines: one bar per stretch of the same colour and size, trailing spaces left out.
            if (style.underline && pen + item.advance <= lineLeft + box.width + kWrapSlack && item.advance > 0.0f) {
                const float middle = baseline - item.metrics.underlineOffset;
                const float half = item.metrics.underlineThickness * 0.5f;
                UiRect bar{{pen, middle - half}, {pen + item.advance, middle + half}};
                TextUnderline* last = _underlines.empty() ? nullptr : &_underlines.back();
                // Joins the bar only if it begins where the last one ended. Comparing the vertical
                // edges keeps other sizes and other lines apart.
                if (last && last->color == glyph.color && last->ownColor == glyph.ownColor && std::abs(last->rect.max.x - pen) < 0.01f &&
                    last->rect.min.y == bar.min.y && last->rect.max.y == bar.max.y) {
                    last->rect.max.x = bar.max.x;
                } else {
                    _underlines.push_back({bar, glyph.color, glyph.ownColor});
                }
            }
            pen += item.advance;
            _glyphs.push_back(glyph);
        }
        line.glyphCount = _glyphs.size() - line.firstGlyph;
        _lines.push_back(line);
        top -= box.height;
    }
    _size = {widest, totalHeight};
}

// The point must be in the same local space as the layout box. Characters without a link are
// passed over, and an empty result means no link was hit.
std::string TextLayout::LinkAt(glm::vec2 point) const
{
    for (const auto& glyph : _glyphs) {
        if (glyph.link >= 0 && glyph.cell.Contains(point)) {
            return _links[static_cast<std::size_t>(glyph.link)];
        }
    }
    return {};
}

void TextLayout::AppendQuads(DrawList2D& list, const UiSpace& space, const glm::vec4& tint) const
{
    auto colorOf = [&tint](const glm::vec4& own, bool hasOwn) {
        // A colour from the markup keeps its own red, green and blue but still fades with the
        // label: alpha 0.8 under a tint of 0.5 gives 0.4.
        return hasOwn ? glm::vec4(own.r, own.g, own.b, own.a * tint.a) : tint;
    };
    for (const auto& glyph : _glyphs) {
        if (!glyph.texture) {
            continue;
        }
        Quad2D quad;
        quad.color = colorOf(glyph.color, glyph.ownColor);
        if (quad.color.a <= 0.0f) {
            continue;
        }
        const glm::vec2 min = space.ToScreen(glyph.quad.min);
        const glm::vec2 max = space.ToScreen(glyph.quad.max);
        // Only the lower corner is snapped to whole pixels and the size is carried over, so 10.4
        // to 18.4 becomes 10 to 18. Rounding both corners separately could stretch or shrink a
        // glyph by a pixel.
        quad.min = glm::round(min);
        quad.max = quad.min + (max - min);
        quad.uvMin = glyph.uvMin;
        quad.uvMax = glyph.uvMax;
        quad.texture = glyph.texture;
        list.quads.push_back(quad);
    }
    for (const auto& underline : _underlines) {
        Quad2D quad;
        quad.color = colorOf(underline.color, underline.ownColor);
        if (quad.color.a <= 0.0f) {
            continue;
        }
        // Bars are not snapped like glyphs; they keep the exact edges and thickness from the
        // layout.
        quad.min = space.ToScreen(underline.rect.min);
        quad.max = space.ToScreen(underline.rect.max);
        list.quads.push_back(quad);
    }
}

} // namespace engine
