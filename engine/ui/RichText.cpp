/*
 * Turns a markup string into styled runs in one pass from left to right. Parse gathers plain
 * characters in a pending buffer; when ParseTag accepts a tag, Append flushes that buffer under
 * the style in force so far, and only then does OpenTags change. ParseTag checks closing tags
 * against OpenTags, which is what lets Apply pop its stacks without testing them. A rejected tag
 * goes back into the buffer unchanged, so malformed markup ends up as visible text instead of an
 * error.
 */
#include "engine/ui/RichText.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace engine {
namespace {

/// Largest accepted size and line-height percentage (beyond it the tag is shown as text).
constexpr float kMaxPercent = 10000.0f;

enum class TagKind { Bold, Underline, Size, LineHeight, Color, Link, Break };

// One accepted tag. The kind decides which field counts: number is the factor for Size and
// LineHeight (1.5 for 150%), color the value for Color, text the ID for Link.
struct Tag {
    TagKind kind = TagKind::Bold;
    bool closing = false;
    float number = 0.0f;
    glm::vec4 color{1.0f};
    std::string text;
};

// Bold and underline need only a depth, since their levels look alike; tags with a value keep a
// stack, so that closing an inner one brings the outer value back. Values replace each other and
// are not multiplied: size 50% inside size 200% gives 0.5, and closing it returns to 2.
struct OpenTags {
    int bold = 0;
    int underline = 0;
    std::vector<float> size;
    std::vector<float> lineHeight;
    std::vector<glm::vec4> color;
    std::vector<std::string> link;

    TextStyle Style() const
    {
        TextStyle style;
        style.bold = bold > 0;
        style.underline = underline > 0;
        style.sizeScale = size.empty() ? 1.0f : size.back();
        style.lineHeightScale = lineHeight.empty() ? 1.0f : lineHeight.back();
        // With no colour tag open the style's colour stays unset, which tells the layout to use
        // the label's tint.
        if (!color.empty()) {
            style.color = color.back();
        }
        if (!link.empty()) {
            style.link = link.back();
        }
        return style;
    }

    bool IsOpen(TagKind kind) const
    {
        switch (kind) {
        case TagKind::Bold: return bold > 0;
        case TagKind::Underline: return underline > 0;
        case TagKind::Size: return !size.empty();
        case TagKind::LineHeight: return !lineHeight.empty();
        case TagKind::Color: return !color.empty();
        case TagKind::Link: return !link.empty();
        case TagKind::Break: return false;
        }
        return false;
    }

    // A closing tag must have passed IsOpen first: popping an empty vector is undefined, and a
    // depth below zero would swallow the next opening tag.
    void Apply(const Tag& tag)
    {
        if (tag.closing) {
            switch (tag.kind) {
            case TagKind::Bold: --bold; break;
            case TagKind::Underline: --underline; break;
            case TagKind::Size: size.pop_back(); break;
            case TagKind::LineHeight: lineHeight.pop_back(); break;
            case TagKind::Color: color.pop_back(); break;
            case TagKind::Link: link.pop_back(); break;
            case TagKind::Break: break;
            }
            return;
        }
        switch (tag.kind) {
        case TagKind::Bold: ++bold; break;
        case TagKind::Underline: ++underline; break;
        case TagKind::Size: size.push_back(tag.number); break;
        case TagKind::LineHeight: lineHeight.push_back(tag.number); break;
        case TagKind::Color: color.push_back(tag.color); break;
        case TagKind::Link: link.push_back(tag.text); break;
        case TagKind::Break: break;
        }
    }
};

// Folds ASCII letters only, so the result does not depend on the locale and UTF-8 bytes pass
// through unchanged.
std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string_view Unquote(std::string_view value)
{
    // The length test keeps a single quote character from counting as both ends; unmatched quotes
    // stay part of the value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::optional<TagKind> KindOf(std::string_view name)
{
    if (name == "b") return TagKind::Bold;
    if (name == "u") return TagKind::Underline;
    if (name == "size") return TagKind::Size;
    if (name == "line-height") return TagKind::LineHeight;
    if (name == "color" || name == "colour") return TagKind::Color;
    if (name == "link") return TagKind::Link;
    if (name == "br") return TagKind::Break;
    return std::nullopt;
}

/// "150%" -> 1.5; anything else (no %, not a number, not positive, too large) -> nothing.
std::optional<float> ParsePercent(std::string_view value)
{
    if (value.size() < 2 || value.back() != '%') {
        return std::nullopt;
    }
    value.remove_suffix(1);
    float number = 0.0f;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars stops at the first character it cannot use, so the end must be checked too, or
    // "12x%" would pass as 12. It also accepts "inf" and "nan", hence the finite test.
    if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(number) || number <= 0.0f ||
        number > kMaxPercent) {
        return std::nullopt;
    }
    return number / 100.0f;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// "#RGB", "#RRGGBB" or "#RRGGBBAA".
std::optional<glm::vec4> ParseColor(std::string_view value)
{
    if (value.empty() || value.front() != '#') {
        return std::nullopt;
    }
    value.remove_prefix(1);
    if (value.size() != 3 && value.size() != 6 && value.size() != 8) {
        return std::nullopt;
    }
    int digits[8] = {};
    for (std::size_t i = 0; i < value.size(); ++i) {
        digits[i] = HexDigit(value[i]);
        if (digits[i] < 0) {
            return std::nullopt;
        }
    }
    glm::vec4 color(1.0f);
    if (value.size() == 3) {
        for (int i = 0; i < 3; ++i) {
            // A short digit counts as itself written twice: 8 becomes 0x88, which is 8 * 17 = 136,
            // or about 0.53.
            color[i] = static_cast<float>(digits[i] * 17) / 255.0f;
        }
    } else {
        // Three or four pairs: the fourth replaces the alpha, which otherwise stays at 1. The pair
        // "80" gives 8 * 16 + 0 = 128, or about 0.5.
        for (std::size_t i = 0; i < value.size() / 2; ++i) {
            color[static_cast<int>(i)] = static_cast<float>(digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0f;
        }
    }
    return color;
}

/// The tag between '<' and '>', if it is one this markup knows and may apply now.
std::optional<Tag> ParseTag(std::string_view body, const OpenTags& open)
{
    if (body.empty()) {
        return std::nullopt;
    }
    if (body.front() == '#') {
        // The short colour form, "<#0000FF>": a colour tag, closed by </color>.
        const auto color = ParseColor(body);
        if (!color) {
            return std::nullopt;
        }
        Tag tag;
        tag.kind = TagKind::Color;
        tag.color = *color;
        return tag;
    }
    if (body.front() == '/') {
        const auto kind = KindOf(Lower(body.substr(1)));
        // A line break has nothing to close, and a closing tag without an open partner is left as
        // text.
        if (!kind || *kind == TagKind::Break || !open.IsOpen(*kind)) {
            return std::nullopt;
        }
        Tag tag;
        tag.kind = *kind;
        tag.closing = true;
        return tag;
    }
    const std::size_t equals = body.find('=');
    // Without an equals sign the whole body is the name. Only the name is lowered; a link ID keeps
    // its case.
    const auto kind = KindOf(Lower(body.substr(0, equals)));
    if (!kind) {
        return std::nullopt;
    }
    Tag tag;
    tag.kind = *kind;
    const bool takesValue = *kind == TagKind::Size || *kind == TagKind::LineHeight || *kind == TagKind::Color ||
                            *kind == TagKind::Link;
    if (!takesValue) {
        return equals == std::string_view::npos ? std::optional<Tag>(tag) : std::nullopt;
    }
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    // The value starts after the first equals sign, so a link ID may contain more of them.
    const std::string_view value = Unquote(body.substr(equals + 1));
    switch (*kind) {
    case TagKind::Size:
    case TagKind::LineHeight: {
        const auto percent = ParsePercent(value);
        if (!percent) {
            return std::nullopt;
        }
        tag.number = *percent;
        return tag;
    }
    case TagKind::Color: {
        const auto color = ParseColor(value);
        if (!color) {
            return std::nullopt;
        }
        tag.color = *color;
        return tag;
    }
    case TagKind::Link:
        // An empty ID, quoted or not, is refused because an empty link in a style means no link.
        if (value.empty()) {
            return std::nullopt;
        }
        tag.text = std::string(value);
        return tag;
    default:
        return std::nullopt;
    }
}

// Moves the text into the runs and leaves the buffer empty for the next stretch. Comparing with
// the last run joins text that a tag pair with nothing inside would otherwise split.
void Append(std::vector<TextRun>& runs, std::string& text, const TextStyle& style)
{
    if (text.empty()) {
        return;
    }
    if (!runs.empty() && runs.back().style == style) {
        runs.back().text += text;
    } else {
        runs.push_back({text, style});
    }
    text.clear();
}

} // namespace

std::vector<TextRun> RichText::Parse(std::string_view markup)
{
    std::vector<TextRun> runs;
    OpenTags open;
    std::string pending;
    std::size_t i = 0;
    while (i < markup.size()) {
        const char c = markup[i];
        if (c != '<') {
            pending.push_back(c);
            ++i;
            continue;
        }
        // A tag runs to the next '>'; a '<' before it means this one is plain text.
        const std::size_t end = markup.find_first_of("<>", i + 1);
        // Only this one character is taken as text and the scan goes on right behind it, so a
        // stray opening bracket does not hide a real tag later on.
        if (end == std::string_view::npos || markup[end] == '<') {
            pending.push_back(c);
            ++i;
            continue;
        }
        const std::string_view body = markup.substr(i + 1, end - i - 1);
        if (const auto tag = ParseTag(body, open)) {
            // The text before the tag must be flushed first, or it would take on the style the tag
            // is about to set.
            Append(runs, pending, open.Style());
            if (tag->kind == TagKind::Break) {
                pending.push_back('\n'); // empty after the Append above
                // The newline carries the open style, so a line break inside a size or line-height
                // tag gives an empty line that height.
                Append(runs, pending, open.Style());
            } else {
                open.Apply(*tag);
            }
        } else {
            pending.append(markup.substr(i, end - i + 1));
        }
        i = end + 1;
    }
    // Flushes the text after the last tag, still under the styles of tags that were left open.
    Append(runs, pending, open.Style());
    return runs;
}

} // namespace engine
