#pragma once

#include <functional>

#include <glm/vec2.hpp>

namespace engine {

/// The size of the drawable area the UI lays itself out in, process-wide. Defaults to the
/// 1080x1920 reference; the window (or offscreen target) sets it, or installs a source that is
/// asked each time. Headless runs keep the default unless a test sets another size.
class UiScreen {
public:
    static constexpr glm::ivec2 kDefaultSize{1080, 1920};

    /// The drawable size in pixels: the source's answer if one is installed, else the stored size.
    /// Negative answers read as 0.
    static glm::ivec2 Size();
    /// Stores a size (used when no source is installed).
    static void SetSize(glm::ivec2 size);
    /// Installs a source asked on every Size() call (an empty function removes it).
    static void SetSource(std::function<glm::ivec2()> source);
    /// Back to the default size with no source (tests).
    static void Reset();
};

} // namespace engine
