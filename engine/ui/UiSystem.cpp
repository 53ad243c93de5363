/*
 * Turns pointer state into calls on controls and link labels, and the active root canvases into
 * draw quads. Hit testing and drawing share WalkCanvas, so both see the same order, layout spaces
 * and group states; RaycastAll reverses its hits to put the topmost first. HandlePointer remembers
 * what was pressed from one frame to the next, and a click needs the release to land on the same
 * control.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichLabel.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiGroup.h"

namespace engine {
namespace {

// Living systems in construction order; Current returns the newest one that still exists.
std::vector<UiSystem*> g_systems;

struct NodeState {
    UiSpace space;
    UiGroup::State group;
};

/// Visits a canvas's tree in drawing order (parents before children, siblings in order) with each
/// object's layout space and combined group state. Inactive objects end their branch.
template <class Visit>
void Walk(GameObject& object, const NodeState& parent, const Canvas* root, const Visit& visit)
{
    if (!object.ActiveSelf() || object.IsDestroyRequested()) {
        return;
    }
    NodeState state = parent;
    // Only the canvas's own object gets a non-null root and takes the canvas's space; each
    // descendant is placed inside its parent's.
    state.space = root ? root->RootSpace() : RectTransform::Place(object, parent.space);
    for (const UiGroup* group : object.GetComponents<UiGroup>()) {
        if (group->Enabled()) {
            state.group = group->Apply(state.group);
        }
    }
    visit(object, state);
    for (Transform* child : object.transform().Children()) {
        Walk(child->gameObject(), state, nullptr, visit);
    }
}

template <class Visit>
void WalkCanvas(Canvas& canvas, const Visit& visit)
{
    // The groups above the canvas object count too.
    NodeState start;
    if (const Transform* parent = canvas.transform().Parent()) {
        // Starts at the parent because Walk applies the canvas object's own groups itself.
        // Counting them here too would turn an alpha of 0.5 into 0.25.
        start.group = UiGroup::Combined(parent->gameObject());
    }
    Walk(canvas.gameObject(), start, &canvas, visit);
}

} // namespace

UiSystem::UiSystem(Engine& engine, bool updateEveryFrame) : _engine(engine)
{
    if (updateEveryFrame) {
        _everyFrameId = _engine.EveryFrame().Add([this](std::int64_t) { Update(); });
    }
    g_systems.push_back(this);
}

UiSystem::~UiSystem()
{
    // The callback captures this, so it has to be removed before the object goes away.
    if (_everyFrameId != 0) {
        _engine.EveryFrame().Remove(_everyFrameId);
    }
    std::erase(g_systems, this);
}

UiSystem* UiSystem::Current() { return g_systems.empty() ? nullptr : g_systems.back(); }

namespace {
std::function<void(Selectable&)>& ClickObserver()
{
    static std::function<void(Selectable&)> observer;
    return observer;
}
} // namespace

void UiSystem::SetClickObserver(std::function<void(Selectable&)> observer) { ClickObserver() = std::move(observer); }

void UiSystem::NotifyClick(Selectable& control)
{
    // Copied: the observer may replace itself.
    if (std::function<void(Selectable&)> observer = ClickObserver()) {
        observer(control);
    }
}

std::vector<Canvas*> UiSystem::Canvases() const
{
    std::vector<Canvas*> canvases;
    for (Canvas* canvas : _engine.Scenes().FindAll<Canvas>()) {
        if (canvas->IsActiveAndEnabled() && canvas->IsRootCanvas()) {
            canvases.push_back(canvas);
        }
    }
    // Lower orders come first and so are drawn underneath. The stable sort keeps canvases of equal
    // order in the sequence FindAll gave them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->SortOrder() < b->SortOrder(); });
    return canvases;
}

std::vector<UiHit> UiSystem::RaycastAll(glm::vec2 point) const
{
    std::vector<UiHit> hits;
    for (Canvas* canvas : Canvases()) {
        WalkCanvas(*canvas, [&](GameObject& object, const NodeState& state) {
            // Skips this object alone. Its children are still visited: they may reach outside its
            // rectangle, or carry a group that ignores the blocking one above.
            if (!state.group.blocksPointer || !state.space.rect.Contains(point)) {
                return;
            }
            for (Graphic* graphic : object.GetComponents<Graphic>()) {
                if (graphic->Enabled() && graphic->PointerTarget()) {
                    hits.push_back({&object, graphic, canvas});
                }
            }
        });
    }
    std::reverse(hits.begin(), hits.end());
    return hits;
}

bool UiSystem::IsPointerOverUi(glm::vec2 point) const { return !RaycastAll(point).empty(); }

bool UiSystem::IsPointerOverUi() const { return IsPointerOverUi(_engine.Pointer().position); }

// `label` and `link` are written only when the topmost hit is a RichLabel, so callers pass them in
// already empty.
Selectable* UiSystem::ControlAt(glm::vec2 point, RichLabel** label, std::string* link) const
{
    const std::vector<UiHit> hits = RaycastAll(point);
    if (hits.empty()) {
        return nullptr;
    }
    // The topmost graphic alone decides: a plain image lying over a button hides it, unless the
    // button is on the image's object or one of its ancestors.
    const UiHit& top = hits.front();
    if (auto* rich = dynamic_cast<RichLabel*>(top.graphic)) {
        *label = rich;
        *link = rich->LinkAt(point);
    }
    for (const Transform* t = &top.object->transform(); t; t = t->Parent()) {
        for (Selectable* control : t->gameObject().GetComponents<Selectable>()) {
            // An enabled control ends the climb even when it is not interactable, so a
            // disabled-looking button does not pass its press to a control further up.
            if (control->Enabled()) {
                return control;
            }
        }
    }
    return nullptr;
}

void UiSystem::Update()
{
    const std::int64_t frame = _engine.GetClock().frameCount;
    // A second call within one frame does nothing; otherwise the same press or release would be
    // handled twice.
    if (frame == _lastFrame) {
        return;
    }
    _lastFrame = frame;
    HandlePointer(_engine.Pointer());
}

void UiSystem::HandlePointer(const PointerState& pointer)
{
    const glm::vec2 position = pointer.position;
    if (pointer.pressed) {
        _pressed.Reset();
        _pressedLabel.Reset();
        _pressedLink.clear();
        RichLabel* label = nullptr;
        std::string link;
        Selectable* control = ControlAt(position, &label, &link);
        // Link and control are tracked separately, so a link label inside a button can start both
        // a link press and a button press.
        if (label && !link.empty() && UiGroup::Combined(label->gameObject()).interactable) {
            _pressedLabel = label;
            _pressedLink = link;
        }
        if (control && control->IsInteractable()) {
            _pressed = control;
            control->OnPointerDown(position);
        }
    } else if (pointer.held) {
        if (Selectable* control = _pressed.Get()) {
            if (control->IsInteractable()) {
                control->OnPointerDrag(position);
            } else {
                // Forgetting the control here means the later release cannot click it, even if it
                // has become interactable again by then.
                control->OnPointerCancel();
                _pressed.Reset();
            }
        }
    }

    // Not part of the chain above, so a press and release reported in the same frame still make a
    // click.
    if (pointer.released) {
        Selectable* pressed = _pressed.Get();
        RichLabel* pressedLabel = _pressedLabel.Get();
        const std::string pressedLink = _pressedLink;
        // The stored press is cleared before any handler runs, so the next press starts fresh
        // whatever the handlers do.
        _pressed.Reset();
        _pressedLabel.Reset();
        _pressedLink.clear();

        RichLabel* label = nullptr;
        std::string link;
        Selectable* under = ControlAt(position, &label, &link);
        if (pressed) {
            if (pressed->IsInteractable()) {
                pressed->OnPointerUp(position);
                // OnPointerUp is sent wherever the pointer was released, but a click only when it
                // is still over the pressed control.
                if (under == pressed) {
                    NotifyClick(*pressed);
                    pressed->OnClicked();
                }
            } else {
                pressed->OnPointerCancel();
            }
        }
        // Label and link must both match: pressing one link and releasing on another in the same
        // label invokes nothing.
        if (pressedLabel && pressedLabel == label && link == pressedLink &&
            UiGroup::Combined(pressedLabel->gameObject()).interactable) {
            pressedLabel->OnLinkClicked().Invoke(link);
        }
    }
}

bool UiSystem::Click(GameObject& object)
{
    if (object.IsDestroyRequested() || !object.ActiveInHierarchy()) {
        return false;
    }
    // No hit test takes place, so a control covered by other graphics is clicked too. Only this
    // object's components are tried, not its ancestors', and the first interactable one wins.
    for (Selectable* control : object.GetComponents<Selectable>()) {
        if (control->IsInteractable()) {
            NotifyClick(*control);
            control->OnClicked();
            return true;
        }
    }
    return false;
}

bool UiSystem::Click(std::string_view path)
{
    GameObject* object = _engine.Scenes().FindObject(path);
    if (!object) {
        Log::Warning("UI click: no object at \"" + std::string(path) + "\"; nothing clicked");
        return false;
    }
    if (!Click(*object)) {
        Log::Info("UI click on \"" + std::string(path) + "\" ignored: not active, no control, or not interactable");
        return false;
    }
    return true;
}

void UiSystem::BuildDrawList(DrawList2D& list) const
{
    for (Canvas* canvas : Canvases()) {
        WalkCanvas(*canvas, [&](GameObject& object, const NodeState& state) {
            // Again only this object is skipped, since a group further down that ignores its
            // parents can bring the alpha back above 0.
            if (state.group.alpha <= 0.0f) {
                return;
            }
            for (Graphic* graphic : object.GetComponents<Graphic>()) {
                if (graphic->Enabled()) {
                    graphic->AppendQuads(list, state.space, state.group.alpha);
                }
            }
        });
    }
}

} // namespace engine
