#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

namespace engine {

/// One scripted input of a replay, at a frame.
struct ReplayEvent {
    enum class Kind { PointerDown, PointerHeld, PointerUp, Click };
    std::int64_t frame = 0;
    Kind kind = Kind::PointerHeld;
    /// Where the pointer is: a point on the drawing plane (world) or pixels (screen).
    bool world = false;
    glm::vec2 point{0.0f};
    /// For clicks: the path of the UI object ("Canvas/Panel/Button").
    std::string path;
};

/// A replay file: scripted pointer input and UI clicks by frame, plus the settings a run starts
/// with. Strokes are expanded into pointer events when read: a press on the first point, one held
/// frame per point every `framesPerPoint` frames, and a release on the last point `framesPerPoint`
/// frames after it.
struct ReplayScript {
    std::optional<int> stage;
    nlohmann::json settings = nlohmann::json::object();
    nlohmann::json drawer = nlohmann::json::object();
    /// Sorted by frame; events of the same frame keep their file order.
    std::vector<ReplayEvent> events;

    struct ParseResult;
    /// Reads a replay from JSON text; `source` names it in error messages.
    static ParseResult Parse(const std::string& text, const std::string& source);
    static ParseResult Load(const std::string& path);
};

struct ReplayScript::ParseResult {
    ReplayScript script;
    /// Empty on success; otherwise names the file and the field that is wrong.
    std::string error;
};

} // namespace engine
