#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/loop/Engine.h"
#include "engine/render/DrawList2D.h"
#include "engine/scene/Object.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class RichLabel;
class Selectable;

/// A pointer target under a point. The pointers stay valid until the end of the frame's destroys.
struct UiHit {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;
    const Canvas* canvas = nullptr;
};

/// The UI of the loaded scenes, seen through their root canvases: the hit test, pointer handling
/// (presses, clicks, switches, slider drags, link clicks), scripted clicks, and the 2D draw list.
/// All of it works headless.
///
/// Order: canvases by sort order (higher on top; ties: scene load order, then creation order);
/// inside a canvas, hierarchy order, children above their parent and later siblings above
/// earlier ones. Inactive objects and disabled components take no part. A UiGroup that does not
/// block the pointer hides its subtree from the hit test (but not from drawing); group alpha only
/// affects drawing; group interactable only affects the controls.
class UiSystem {
public:
    /// Works on `engine`'s scenes and pointer. With `updateEveryFrame`, Update() runs in the
    /// engine's every-frame stream (after the every-frame hooks), whatever the time scale.
    explicit UiSystem(Engine& engine = Engine::Current(), bool updateEveryFrame = true);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    /// The most recently constructed live UI system, or nullptr.
    static UiSystem* Current();
    /// Told of every click (real or scripted) just before the control handles it, for a sound
    /// or a vibration that every control shares; empty: none. Process-wide.
    static void SetClickObserver(std::function<void(Selectable&)> observer);

    /// Reads the engine's pointer once a frame (further calls in the same frame do nothing) and
    /// drives the controls: a press on an interactable control starts it (a slider takes the value
    /// under the pointer and follows it while held); a release over the same control clicks it
    /// (buttons call OnClick, switches flip). A press and release on the same link of a rich label
    /// calls its OnLinkClicked.
    void Update();

    /// Every pointer target under `point` (drawable pixels), topmost first.
    std::vector<UiHit> RaycastAll(glm::vec2 point) const;
    /// True when a pointer target lies under `point`.
    bool IsPointerOverUi(glm::vec2 point) const;
    /// True when a pointer target lies under the pointer of this frame.
    bool IsPointerOverUi() const;

    /// A scripted click on the object's control (a replay's "click"): works only if the object is
    /// active and its control interactable, like a real click. Returns whether it clicked.
    bool Click(GameObject& object);
    /// The same for an object path ("Canvas/Panel/Button"); an unknown path logs a warning.
    bool Click(std::string_view path);

    /// Appends the quads of every active canvas, in order. The quads point at textures owned by
    /// sprites and fonts: build the list afresh each frame rather than keeping it.
    void BuildDrawList(DrawList2D& list) const;

    /// The active root canvases, bottom first.
    std::vector<Canvas*> Canvases() const;

private:
    void HandlePointer(const PointerState& pointer);
    Selectable* ControlAt(glm::vec2 point, RichLabel** label, std::string* link) const;
    static void NotifyClick(Selectable& control);

    Engine& _engine;
    int _everyFrameId = 0;
    std::int64_t _lastFrame = INT64_MIN;
    Handle<Selectable> _pressed;
    Handle<RichLabel> _pressedLabel;
    std::string _pressedLink;
};

} // namespace engine
