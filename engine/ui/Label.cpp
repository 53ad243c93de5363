/*
 * Turns a label's text and settings into a text layout, caches it and draws from it. The text is
 * split into runs when a layout first needs them, and the layout is rebuilt when the cache key
 * (font, atlas generation, text version, settings) differs. SetText raises the version, while the
 * other layout setters just store values that the key picks up on the next lookup.
 */
#include "engine/ui/Label.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Label::SetText(std::string text)
{
    if (text == _text && _runsMade) {
        return;
    }
    _text = std::move(text);
    _runsMade = false;
    // The cache key compares this number instead of the whole string.
    ++_textVersion;
}

Font& Label::ResolvedFont() const { return _font ? *_font : *Font::Default(); }

std::vector<TextRun> Label::MakeRuns(const std::string& text) const { return {TextRun{text, {}}}; }

TextLayoutSettings Label::SettingsFor(const UiSpace& space) const
{
    TextLayoutSettings settings;
    settings.fontSize = _fontSize;
    settings.rasterScale = space.canvasScale;
    // Rounded, so that a scale tween (which scales rectangle and pixel scale alike) keeps the cache.
    settings.box = glm::round(space.ReferenceSize() * 64.0f) / 64.0f;
    settings.wrapWidth = _wrap ? settings.box.x : 0.0f;
    // A zero-width box (a scale tween at 0) lays out unwrapped rather than one character a line.
    if (_wrap && settings.wrapWidth <= 0.0f) {
        settings.wrapWidth = 0.0f;
    }
    settings.horizontal = _horizontal;
    settings.vertical = _vertical;
    settings.lineSpacing = _lineSpacing;
    return settings;
}

const TextLayout& Label::Cached(const TextLayoutSettings& settings)
{
    if (!_runsMade) {
        _runs = MakeRuns(_text);
        _runsMade = true;
    }
    Font& font = ResolvedFont();
    CacheKey key{&font, font.Generation(), _textVersion, settings};
    if (!_cacheValid || !(key == _cacheKey)) {
        _layout = TextLayout::Build(font, _runs, settings);
        // The generation can grow while glyphs are rasterised for this layout. Storing the number
        // read before the build would make the next lookup miss and build again.
        key.generation = font.Generation();
        _cacheKey = key;
        _cacheValid = true;
    }
    return _layout;
}

const TextLayout& Label::Layout() { return LayoutIn(RectTransform::SpaceOf(gameObject())); }

const TextLayout& Label::LayoutIn(const UiSpace& space) { return Cached(SettingsFor(space)); }

// Builds a temporary layout, so measuring does not replace the cached one. The label's wrap
// setting is ignored in favour of `wrapWidth`, and the box and alignment are neutral because only
// the extent of the text matters.
glm::vec2 Label::PreferredSize(float wrapWidth)
{
    const UiSpace space = RectTransform::SpaceOf(gameObject());
    TextLayoutSettings settings = SettingsFor(space);
    settings.wrapWidth = wrapWidth > 0.0f ? wrapWidth : 0.0f;
    settings.box = glm::vec2(0.0f);
    settings.horizontal = HorizontalAlign::Left;
    settings.vertical = VerticalAlign::Top;
    if (!_runsMade) {
        _runs = MakeRuns(_text);
        _runsMade = true;
    }
    return TextLayout::Build(ResolvedFont(), _runs, settings).Size();
}

void Label::AppendQuads(DrawList2D& list, const UiSpace& space, float groupAlpha)
{
    // Leaves before the layout step, so an invisible or zero-scaled label costs no layout work.
    if (groupAlpha <= 0.0f || Color().a <= 0.0f || space.pixelScale.x <= 0.0f || space.pixelScale.y <= 0.0f) {
        return;
    }
    glm::vec4 tint = Color();
    tint.a *= groupAlpha;
    LayoutIn(space).AppendQuads(list, space, tint);
}

void Label::DumpState(nlohmann::json& out) const
{
    Graphic::DumpState(out);
    out["text"] = _text;
    out["fontSize"] = _fontSize;
}

} // namespace engine
