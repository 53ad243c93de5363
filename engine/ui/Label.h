#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Font;

/// Text drawn in its element's rectangle: UTF-8 text, a font size in reference pixels, the
/// colour, alignment, wrapping at the rectangle's width and a line spacing. The layout is kept
/// until the text, a setting, the rectangle's size, the canvas scale or the font's atlas changes; colour
/// and alpha changes (fades) and scale changes reuse it.
class Label : public Graphic {
public:
    const std::string& Text() const { return _text; }
    void SetText(std::string text);
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    HorizontalAlign Horizontal() const { return _horizontal; }
    VerticalAlign Vertical() const { return _vertical; }
    void SetAlignment(HorizontalAlign horizontal, VerticalAlign vertical)
    {
        _horizontal = horizontal;
        _vertical = vertical;
    }
    /// Wrap lines at the rectangle's width (default on).
    bool Wrap() const { return _wrap; }
    void SetWrap(bool wrap) { _wrap = wrap; }
    /// Multiplies the height of every line (default 1).
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing) { _lineSpacing = spacing; }
    /// The font (nullptr: Font::Default()).
    const std::shared_ptr<Font>& GetFont() const { return _font; }
    void SetFont(std::shared_ptr<Font> font) { _font = std::move(font); }
    Font& ResolvedFont() const;

    /// The text laid out in the element's current rectangle.
    const TextLayout& Layout();
    /// The text laid out for an element placed in `space`.
    const TextLayout& LayoutIn(const UiSpace& space);
    /// The size the text wants, in reference pixels: on one line per line break, or wrapped at
    /// `wrapWidth` when it is positive. Rasterised at the current canvas scale.
    glm::vec2 PreferredSize(float wrapWidth = 0.0f);

    void AppendQuads(DrawList2D& list, const UiSpace& space, float groupAlpha) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    /// The runs of `text` (a plain label: one run in the label's style).
    virtual std::vector<TextRun> MakeRuns(const std::string& text) const;
    const std::vector<TextRun>& Runs() const { return _runs; }

private:
    TextLayoutSettings SettingsFor(const UiSpace& space) const;
    const TextLayout& Cached(const TextLayoutSettings& settings);

    std::string _text;
    std::vector<TextRun> _runs;
    bool _runsMade = false;
    std::uint64_t _textVersion = 1;
    float _fontSize = 36.0f;
    HorizontalAlign _horizontal = HorizontalAlign::Left;
    VerticalAlign _vertical = VerticalAlign::Top;
    bool _wrap = true;
    float _lineSpacing = 1.0f;
    std::shared_ptr<Font> _font;

    struct CacheKey {
        const Font* font = nullptr;
        std::uint64_t generation = 0;
        std::uint64_t textVersion = 0;
        TextLayoutSettings settings;
        friend bool operator==(const CacheKey&, const CacheKey&) = default;
    };
    CacheKey _cacheKey;
    bool _cacheValid = false;
    TextLayout _layout;
};

} // namespace engine
