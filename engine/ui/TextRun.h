#pragma once

#include <optional>
#include <string>

#include <glm/vec4.hpp>

namespace engine {

/// How a run of text is set, relative to its label.
struct TextStyle {
    bool bold = false;
    bool underline = false;
    /// Font size as a fraction of the label's (size=150% gives 1.5).
    float sizeScale = 1.0f;
    /// Line height as a fraction of the font's own (line-height=80% gives 0.8).
    float lineHeightScale = 1.0f;
    /// Replaces the label colour's red, green and blue; its alpha multiplies the label's.
    std::optional<glm::vec4> color;
    /// The link the run belongs to (empty: none).
    std::string link;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

/// A stretch of UTF-8 text in one style.
struct TextRun {
    std::string text;
    TextStyle style;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

} // namespace engine
