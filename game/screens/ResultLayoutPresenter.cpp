/*
 * Lays out the banner and button of the shown result screen so that they avoid the character and
 * the stroke. OnCreate records each screen's authored sizes, positions and caption sizes in
 * _designs, index for index with _screens, and must run before a screen can be placed. Each late
 * update asks LayoutNow for the obstacles in drawable pixels, keeps the last placement while it
 * still holds, and otherwise lets ResultLayout::Place choose one that Apply writes back in
 * reference units. Restore returns a screen to its design when nothing is shown or another screen
 * takes over.
 */
#include "game/screens/ResultLayoutPresenter.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGroup.h"
#include "game/drawing/CreateDrawMesh.h"

namespace PEL::Presenter {
namespace {

/// The layout's spacing in reference pixels: between banner and button, and around what stays
/// clear.
constexpr float kGap = 60.0f;
constexpr float kMargin = 24.0f;

// A screen missing its banner or its button never counts as shown, so it is never laid out, even
// with its layer visible.
bool Shown(const ResultLayoutPresenter::Screen& screen)
{
    const engine::UiGroup* layer = screen.layer.Get();
    return layer && layer->Alpha() > 0.0f && layer->gameObject().ActiveInHierarchy() && screen.banner && screen.button;
}

/// The stroke as pieces on screen: a box round each segment of its path as the drawn object is
/// now placed, grown by the stroke's radius.
std::vector<engine::UiRect> StrokePieces(const CreateDrawMesh& drawer, const engine::Camera& camera)
{
    std::vector<engine::UiRect> pieces;
    const engine::GameObject* object = drawer.MeshObject();
    const std::vector<glm::vec3>& path = drawer.GetPositionList();
    // A path of fewer than two points has no segment. Leaving here also keeps the unsigned
    // path.size() - 1 below from wrapping round at zero.
    if (!object || !object->ActiveInHierarchy() || path.size() < 2) {
        return pieces;
    }
    // The path was drawn in world space with the object at the origin; the body has moved the
    // object since, and the path with it.
    pieces.reserve(path.size() - 1);
    const glm::mat4 world = object->transform().LocalToWorldMatrix();
    const engine::Camera::ScreenProjection project = camera.Projection();
    auto toScreen = [&](const glm::vec3& point) {
        const glm::vec3 s = project(glm::vec3(world * glm::vec4(point, 1.0f)));
        return glm::vec2(s.x, s.y);
    };
    // The radius in pixels is measured, not computed: the first point and a point one radius along
    // world x from it are both projected, and their distance in screen x serves the whole stroke.
    // The radius counts as at least 0.05 world units.
    const glm::vec3 radiusProbe = project(glm::vec3(world * glm::vec4(path.front(), 1.0f)) +
                                                            glm::vec3(std::max(drawer.Radius(), 0.05f), 0.0f, 0.0f));
    const float radius = std::abs(radiusProbe.x - toScreen(path.front()).x);
    glm::vec2 previous = toScreen(path.front());
    for (std::size_t i = 1; i < path.size(); ++i) {
        const glm::vec2 next = toScreen(path[i]);
        // Taking min and max keeps the box valid whichever way the segment runs: from (100, 50) to
        // (80, 90) with a radius of 5 it spans (75, 45) to (105, 95).
        pieces.push_back({glm::min(previous, next) - glm::vec2(radius), glm::max(previous, next) + glm::vec2(radius)});
        previous = next;
    }
    return pieces;
}

} // namespace

void ResultLayoutPresenter::OnCreate()
{
    _designs.clear();
    for (const Screen& screen : _screens) {
        Design design;
        if (const engine::RectTransform* banner = screen.banner.Get()) {
            design.bannerSize = banner->SizeDelta();
            design.bannerPosition = banner->AnchoredPosition();
            // Captions are held by handle with their authored font size, so a label destroyed
            // later is skipped instead of dereferenced.
            for (engine::Label* label : banner->gameObject().GetComponentsInChildren<engine::Label>(true)) {
                design.captions.emplace_back(engine::Handle<engine::Label>(*label), label->FontSize());
            }
        }
        if (const engine::RectTransform* button = screen.button.Get()) {
            design.buttonSize = button->SizeDelta();
            design.buttonPosition = button->AnchoredPosition();
            for (engine::Label* label : button->gameObject().GetComponentsInChildren<engine::Label>(true)) {
                design.captions.emplace_back(engine::Handle<engine::Label>(*label), label->FontSize());
            }
        }
        // Pushed even when the banner or button is missing, because the other methods use one
        // index for both _screens and _designs.
        _designs.push_back(std::move(design));
    }
}

std::optional<ResultLayout> ResultLayoutPresenter::LayoutNow() const
{
    const engine::Camera* camera = engine::Camera::Main();
    std::optional<std::size_t> shown;
    // If several screens are shown, the last one in the list wins. OnLateUpdate repeats this scan
    // and relies on reaching the same index.
    for (std::size_t i = 0; i < _screens.size() && i < _designs.size(); ++i) {
        if (Shown(_screens[i])) {
            shown = i;
        }
    }
    if (!camera || !shown) {
        return std::nullopt;
    }
    const Screen& screen = _screens[*shown];
    const Design& design = _designs[*shown];
    const engine::GameObject& layer = screen.layer->gameObject();
    const engine::UiSpace space = engine::RectTransform::SpaceOf(layer);

    ResultLayout layout;
    layout.safe = ScreenSafeArea();
    for (const engine::Handle<engine::GameObject>* root : {&_player, &_puppet}) {
        if (const engine::GameObject* object = root->Get()) {
            if (std::optional<engine::UiRect> box = ScreenBoxOf(*object, *camera)) {
                // The two roots are merged into one box enclosing both: (100, 200)-(300, 600) and
                // (250, 100)-(400, 500) give (100, 100)-(400, 600). If neither is drawn, character
                // stays empty and blocks nothing.
                if (layout.character) {
                    layout.character->min = glm::min(layout.character->min, box->min);
                    layout.character->max = glm::max(layout.character->max, box->max);
                } else {
                    layout.character = box;
                }
            }
        }
    }
    if (const CreateDrawMesh* drawer = _createDrawMesh.Get()) {
        layout.stroke = StrokePieces(*drawer, *camera);
    }
    layout.bannerSize = design.bannerSize * space.pixelScale;
    layout.buttonSize = design.buttonSize * space.pixelScale;
    layout.gap = kGap * space.pixelScale.y;
    layout.margin = kMargin * space.pixelScale.y;
    // As designed: the block's centre between the banner's top and the button's bottom.
    const float top = design.bannerPosition.y + design.bannerSize.y * 0.5f;
    const float bottom = design.buttonPosition.y - design.buttonSize.y * 0.5f;
    // Authored positions count from the centre of the layer's rectangle. A banner at y 300, 200
    // high, has its top at 400; a button at y -100, 100 high, has its bottom at -150; the block's
    // centre is then 125 above the middle, or 250 pixels at a pixelScale of 2.
    layout.preferred = space.rect.Center() + glm::vec2(0.0f, (top + bottom) * 0.5f) * space.pixelScale;
    return layout;
}

void ResultLayoutPresenter::OnLateUpdate()
{
    std::optional<ResultLayout> layout = LayoutNow();
    if (!layout) {
        // Restores once and forgets the placement, so the next time a screen appears it is placed
        // afresh.
        if (_placed) {
            Restore(*_placed);
            _placed.reset();
        }
        return;
    }
    std::size_t shown = 0;
    for (std::size_t i = 0; i < _screens.size(); ++i) {
        if (Shown(_screens[i])) {
            shown = i;
        }
    }
    // A placement stands while it still keeps clear of what it kept clear of and the screen kept
    // its size; otherwise the block moves.
    const glm::vec2 screenSize = engine::Screen::Size();
    bool keep = _placed && *_placed == shown && _placedFor == screenSize;
    // Checked only if the placement was clear to begin with; one that had to cover the character
    // would otherwise fail here and be placed again every frame. The test leaves out the margin,
    // so an obstacle may come into the margin before the block moves.
    if (keep && layout->character && _placement.clearOfCharacter) {
        keep = !Overlaps(_placement.banner, *layout->character) && !Overlaps(_placement.button, *layout->character);
    }
    if (keep && _placement.clearOfStroke) {
        for (const engine::UiRect& piece : layout->stroke) {
            keep = keep && !Overlaps(_placement.banner, piece) && !Overlaps(_placement.button, piece);
        }
    }
    if (keep) {
        return;
    }
    // Apply touches only the new screen's elements, so the previous screen has to get its design
    // back first.
    if (_placed && *_placed != shown) {
        Restore(*_placed);
    }
    _placement = layout->Place();
    _placed = shown;
    _placedFor = screenSize;
    Apply(shown, _placement);
}

void ResultLayoutPresenter::Apply(std::size_t index, const ResultLayout::Placement& placement)
{
    const Screen& screen = _screens[index];
    Design& design = _designs[index];
    const engine::UiSpace space = engine::RectTransform::SpaceOf(screen.layer->gameObject());
    auto place = [&](engine::RectTransform* rect, const engine::UiRect& where, glm::vec2 size) {
        if (!rect) {
            return;
        }
        // Scaled from the authored size, not the current one, so repeated placements do not
        // compound the shrinking.
        rect->SetSizeDelta(size * placement.scale);
        // The inverse of the conversion in LayoutNow: a centre at (540, 1200) in a space centred
        // on (540, 960) with a pixelScale of 2 becomes (0, 120).
        rect->SetAnchoredPosition((where.Center() - space.rect.Center()) / space.pixelScale);
    };
    place(screen.banner.Get(), placement.banner, design.bannerSize);
    place(screen.button.Get(), placement.button, design.buttonSize);
    for (auto& [label, size] : design.captions) {
        if (engine::Label* live = label.Get()) {
            live->SetFontSize(size * placement.scale);
        }
    }
}

void ResultLayoutPresenter::Restore(std::size_t index)
{
    const Screen& screen = _screens[index];
    const Design& design = _designs[index];
    if (engine::RectTransform* banner = screen.banner.Get()) {
        banner->SetSizeDelta(design.bannerSize);
        banner->SetAnchoredPosition(design.bannerPosition);
    }
    if (engine::RectTransform* button = screen.button.Get()) {
        button->SetSizeDelta(design.buttonSize);
        button->SetAnchoredPosition(design.buttonPosition);
    }
    for (const auto& [label, size] : design.captions) {
        if (engine::Label* live = label.Get()) {
            live->SetFontSize(size);
        }
    }
}

void ResultLayoutPresenter::DumpState(nlohmann::json& out) const
{
    // -1 means no screen is placed; the remaining values then still describe the last placement,
    // or the defaults if there was none.
    out["placed"] = _placed ? static_cast<int>(*_placed) : -1;
    out["scale"] = _placement.scale;
    out["clearOfCharacter"] = _placement.clearOfCharacter;
    out["clearOfStroke"] = _placement.clearOfStroke;
}

} // namespace PEL::Presenter
