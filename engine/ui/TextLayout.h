#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/DrawList2D.h"
#include "engine/ui/TextRun.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSpace.h"

namespace engine {

class Font;

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

/// What text is laid out into. Lengths are reference pixels.
struct TextLayoutSettings {
    float fontSize = 36.0f;
    /// Drawable pixels per reference pixel the glyphs are rasterised for (the canvas scale).
    float rasterScale = 1.0f;
    /// Lines break to stay within this width; 0 or less: only at line breaks in the text.
    float wrapWidth = 0.0f;
    /// The box the lines are aligned in (its bottom-left corner is the layout's origin).
    glm::vec2 box{0.0f};
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    /// Multiplies every line's height.
    float lineSpacing = 1.0f;

    friend bool operator==(const TextLayoutSettings&, const TextLayoutSettings&) = default;
};

/// One character placed by a layout, in reference pixels from the box's bottom-left corner.
struct LaidOutGlyph {
    char32_t codepoint = 0;
    /// The bitmap's rectangle (empty for glyphs without ink).
    UiRect quad;
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
    /// The atlas page, nullptr when nothing is drawn.
    const Texture* texture = nullptr;
    /// The colour tag's colour when `ownColor`; otherwise the label's colour applies when drawn.
    glm::vec4 color{1.0f};
    bool ownColor = false;
    /// The character's cell: its advance across, its line's height up.
    UiRect cell;
    float advance = 0.0f;
    int line = 0;
    /// Index into TextLayout::Links(), -1 outside links.
    int link = -1;
};

struct TextLine {
    std::size_t firstGlyph = 0;
    std::size_t glyphCount = 0;
    /// Width without trailing spaces.
    float width = 0.0f;
    float top = 0.0f;
    float height = 0.0f;
    float baseline = 0.0f;
};

struct TextUnderline {
    UiRect rect;
    glm::vec4 color{1.0f};
    bool ownColor = false;
};

/// Text set into lines: glyphs from the font's atlas, line breaks at spaces for Latin text and
/// between any two wide (CJK) characters (never before closing punctuation or after opening
/// brackets), a word longer than the width broken by character, optional kerning, alignment in
/// the box. Each line is as tall as its tallest character's line height (times the line-height tag
/// and the line spacing); the glyphs sit centred in that height. Carriage returns and other
/// control characters are dropped, tabs read as spaces.
class TextLayout {
public:
    static TextLayout Build(Font& font, const std::vector<TextRun>& runs, const TextLayoutSettings& settings);

    const std::vector<LaidOutGlyph>& Glyphs() const { return _glyphs; }
    const std::vector<TextLine>& Lines() const { return _lines; }
    const std::vector<TextUnderline>& Underlines() const { return _underlines; }
    /// The link IDs in order of first appearance.
    const std::vector<std::string>& Links() const { return _links; }
    /// The widest line's width and the lines' total height: the text's preferred size.
    glm::vec2 Size() const { return _size; }
    /// The font generation the glyphs belong to (stale once the font's atlas is wiped).
    std::uint64_t Generation() const { return _generation; }

    /// The link whose characters' cells hold `point` (reference pixels from the box's corner), or
    /// an empty string.
    std::string LinkAt(glm::vec2 point) const;

    /// Appends glyph and underline quads for a box laid out in `space`; glyphs snap to whole
    /// pixels. Characters without a colour tag take `tint`; tagged ones keep their red, green and
    /// blue, and `tint`'s alpha multiplies theirs. Invisible quads are left out.
    void AppendQuads(DrawList2D& list, const UiSpace& space, const glm::vec4& tint) const;

private:
    void BuildOnce(Font& font, const std::vector<TextRun>& runs, const TextLayoutSettings& settings);

    std::vector<LaidOutGlyph> _glyphs;
    std::vector<TextLine> _lines;
    std::vector<TextUnderline> _underlines;
    std::vector<std::string> _links;
    glm::vec2 _size{0.0f};
    std::uint64_t _generation = 0;
};

} // namespace engine
