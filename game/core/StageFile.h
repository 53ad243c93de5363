#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace PEL::Data {

/// A box of a stage in the drawing plane: its centre, its width and height, and its turn about z
/// in degrees (positive turns +x towards +y).
struct StageBox {
    glm::vec2 position{0.0f};
    glm::vec2 size{1.0f};
    float rotation = 0.0f;
};

/// The drawer settings a stage wants instead of the scene's (each one optional).
struct StageDrawer {
    /// "Line2D", "Circle3D" or "Square3D".
    std::optional<std::string> lineType;
    std::optional<float> radius;
    std::optional<int> angleSegments;
    std::optional<bool> useCollider;
    std::optional<bool> useRigidbody;
};

/// One authored stage, as read from a file under content/stages/ (format: docs/formats.md).
struct StageData {
    /// The file it was read from (for messages).
    std::string file;
    std::string name;
    /// Where the character starts (the drawing plane z = 0).
    glm::vec2 start{0.0f};
    /// The world height the lava's surface rises to.
    float lavaHeight = 0.0f;
    /// Ground pieces: solid, tagged "Ground"; a paused stroke cannot be carried through them.
    std::vector<StageBox> ground;
    /// Obstacles: solid, not ground.
    std::vector<StageBox> obstacles;
    /// NG areas: drawing is refused over them (layer 6); they block nothing.
    std::vector<StageBox> ngAreas;
    StageDrawer drawer;
};

/// The area of the drawing plane a stage may use: the portrait screen of 10.8 x 19.2 world units
/// as the game camera frames it, x from -5.4 to 5.4 and y from -3.6 to 15.6. The character hangs
/// at height 13.2 until it is released, and a jump from near the bottom peaks near the top, so
/// the field is centred above the origin. Stage positions are checked against it.
struct StageField {
    static constexpr float kHalfWidth = 5.4f;
    static constexpr float kHalfHeight = 9.6f;
    static constexpr float kCentreY = 6.0f;
    static constexpr float kBottom = kCentreY - kHalfHeight;
    static constexpr float kTop = kCentreY + kHalfHeight;
    /// Height of the lava's surface when a stage begins, just above the bottom of the screen; a
    /// stage's lava rises from here.
    static constexpr float kLavaStartHeight = kBottom + 0.8f;
};

/// A parsed stage, or the reason there is none: "<file>: <field>: <what is wrong>".
struct StageParseResult {
    std::optional<StageData> stage;
    std::string error;
};

/// Reads and checks one stage. Every field is checked: unknown fields, wrong types, values that
/// are not finite, sizes that are not positive, positions outside the stage field, drawer
/// settings the drawer cannot build (a ring size that does not fit the line type).
StageParseResult ParseStage(std::string_view text, const std::string& fileName);
StageParseResult LoadStageFile(const std::filesystem::path& file);

/// The stages of a folder and what was wrong with the files that could not be used.
struct StageList {
    /// Good stages, in the order of their file names (stage number n is element n - 1).
    std::vector<StageData> stages;
    /// One message per file that was skipped.
    std::vector<std::string> errors;
};

/// Every "*.json" file of `folder`, in the order of the file names. A bad file is skipped (its
/// message is in `errors`) and the others are still used; a missing folder gives one error.
StageList LoadStageFolder(const std::filesystem::path& folder);

/// content/stages of this build.
std::filesystem::path DefaultStageFolder();

} // namespace PEL::Data
