#pragma once

#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ui/UiRect.h"

namespace engine {
class Camera;
class GameObject;
} // namespace engine

namespace PEL::Presenter {

/// Where a result screen's banner and button go: a block of the banner above its button, placed
/// inside the screen's safe area where it covers neither the character nor the stroke. All in
/// drawable pixels (origin bottom-left).
struct ResultLayout {
    /// The part of the screen every element must stay inside.
    engine::UiRect safe;
    /// The character's box: never covered.
    std::optional<engine::UiRect> character;
    /// Pieces of the stroke: left clear when some place allows it.
    std::vector<engine::UiRect> stroke;
    glm::vec2 bannerSize{0.0f};
    glm::vec2 buttonSize{0.0f};
    /// Space between the banner and the button, and kept around what must stay clear.
    float gap = 0.0f;
    float margin = 0.0f;
    /// Where the block's centre goes when nothing is in the way.
    glm::vec2 preferred{0.0f};

    struct Placement {
        engine::UiRect banner;
        engine::UiRect button;
        /// The size the block was given, 1 as designed (smaller only where no place fits it).
        float scale = 1.0f;
        /// Whether the block keeps clear of the character (false: there was no room at all).
        bool clearOfCharacter = true;
        bool clearOfStroke = true;
    };

    /// The place nearest `preferred` that keeps the block whole in the safe area and clear of the
    /// character and the stroke; failing that, clear of the character only; in each case at the
    /// design size if it fits, else shrunk down to kSmallest. Tried across the middle of the
    /// screen, and against either side for a screen wide enough to have room beside the block.
    Placement Place() const;

    /// The smallest a block is shrunk to before it may cover something.
    static constexpr float kSmallest = 0.6f;
};

/// The safe area of a screen of `size` pixels: the platform reports none on the desktop, so the
/// game keeps clear of where phones put their notch, rounded corners and home bar — on screens
/// taller than 9:17, 5% of the height at the top and 3.5% at the bottom; on others 2.5% at
/// both; 3% of the width at either side.
engine::UiRect SafeArea(glm::vec2 size);

/// The safe area of the screen the game draws to: SafeArea of its size, narrowed further where
/// the platform reports a larger inset of its own (engine::Screen's safe insets).
engine::UiRect ScreenSafeArea();

/// The box on screen of every active renderer under `root` (the root included), through `camera`;
/// nullopt when nothing of it is drawn.
std::optional<engine::UiRect> ScreenBoxOf(const engine::GameObject& root, const engine::Camera& camera);

/// True when the rectangles share some area (touching edges do not count).
bool Overlaps(const engine::UiRect& a, const engine::UiRect& b);

} // namespace PEL::Presenter
