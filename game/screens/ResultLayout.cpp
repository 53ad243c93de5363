/*
 * Finds room for a result banner and its button on a screen where a character and a drawn stroke
 * should stay visible. Place pads these obstacles, then has Fit search the gaps between them at
 * shrinking sizes, and Block turns the centre found into two rectangles. The functions at the end
 * supply rectangles in screen coordinates: the usable area, and the box around a scene object. Y
 * grows upwards throughout.
 */
#include "game/screens/ResultLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/common.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace PEL::Presenter {
namespace {

using engine::UiRect;

UiRect Inflated(const UiRect& rect, float by) { return {rect.min - glm::vec2(by), rect.max + glm::vec2(by)}; }

/// The banner on top, the button under it, the block centred at `centre`.
ResultLayout::Placement Block(const ResultLayout& layout, glm::vec2 centre, float scale)
{
    const glm::vec2 banner = layout.bannerSize * scale;
    const glm::vec2 button = layout.buttonSize * scale;
    const float height = banner.y + layout.gap * scale + button.y;
    // The height includes the scaled gap, so the banner hangs from the top edge, the button stands
    // on the bottom edge, and the gap is what remains between them.
    const float top = centre.y + height * 0.5f;
    const float bottom = centre.y - height * 0.5f;
    ResultLayout::Placement placement;
    placement.banner = {{centre.x - banner.x * 0.5f, top - banner.y}, {centre.x + banner.x * 0.5f, top}};
    placement.button = {{centre.x - button.x * 0.5f, bottom}, {centre.x + button.x * 0.5f, bottom + button.y}};
    placement.scale = scale;
    return placement;
}

bool Covers(const ResultLayout::Placement& placement, const UiRect& rect)
{
    return Overlaps(placement.banner, rect) || Overlaps(placement.button, rect);
}

/// The best centre for a block of `size` among the gaps the obstacles leave, or nullopt.
std::optional<glm::vec2> Fit(const ResultLayout& layout, glm::vec2 size, const std::vector<UiRect>& obstacles)
{
    const UiRect& safe = layout.safe;
    // Also keeps the clamps below valid: std::clamp needs its low bound not above its high one.
    if (size.x > safe.Width() || size.y > safe.Height()) {
        return std::nullopt;
    }
    const float half = size.x * 0.5f;
    // Three columns are tried: the one nearest the preferred x, then the block flush with the left
    // and the right edge. A later column wins only if it is strictly cheaper.
    const float xs[] = {std::clamp(layout.preferred.x, safe.min.x + half, safe.max.x - half), safe.min.x + half,
                        safe.max.x - half};
    std::optional<glm::vec2> best;
    float bestCost = std::numeric_limits<float>::infinity();
    for (const float x : xs) {
        // The heights the obstacles in this column take, then the gaps between them.
        std::vector<std::pair<float, float>> taken;
        for (const UiRect& obstacle : obstacles) {
            // Strict comparisons, as in Overlaps: an obstacle that merely touches the column's
            // edge takes nothing from it.
            if (obstacle.max.x > x - half && obstacle.min.x < x + half) {
                taken.emplace_back(obstacle.min.y, obstacle.max.y);
            }
        }
        // The sweep below goes upwards and needs the spans ordered by their lower end.
        std::sort(taken.begin(), taken.end());
        float from = safe.min.y;
        auto tryGap = [&](float low, float high) {
            if (high - low < size.y) {
                return;
            }
            // As near the preferred height as the gap allows. In a gap from 300 to 900 a block 200
            // high can be centred between 400 and 800, so a preferred y of 350 gives 400 at a cost
            // of 50.
            const float y = std::clamp(layout.preferred.y, low + size.y * 0.5f, high - size.y * 0.5f);
            const float cost = std::abs(y - layout.preferred.y) + std::abs(x - layout.preferred.x);
            if (cost < bestCost) {
                bestCost = cost;
                best = glm::vec2(x, y);
            }
        };
        for (const auto& [low, high] : taken) {
            // A span that starts above the safe area must not stretch the gap beyond it.
            tryGap(from, std::min(low, safe.max.y));
            // The maximum matters for nested spans: after 100 to 300, a span of 150 to 200 must
            // leave the sweep at 300, not pull it back to 200.
            from = std::max(from, high);
        }
        tryGap(from, safe.max.y);
    }
    return best;
}

} // namespace

bool Overlaps(const UiRect& a, const UiRect& b)
{
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

ResultLayout::Placement ResultLayout::Place() const
{
    // Shadows the optional member of the same name, which is why the member is read through
    // this->. It holds one padded box, or none.
    std::vector<UiRect> character;
    if (this->character) {
        character.push_back(Inflated(*this->character, margin));
    }
    std::vector<UiRect> everything = character;
    for (const UiRect& piece : stroke) {
        everything.push_back(Inflated(piece, margin));
    }
    // The wider of the two pieces sets the width, so the search treats the block as one full
    // rectangle, though the narrower piece leaves free space beside it.
    const glm::vec2 designed(std::max(bannerSize.x, buttonSize.x), bannerSize.y + gap + buttonSize.y);
    // First clear of both, then of the character alone; the design size first, then smaller.
    for (const std::vector<UiRect>* obstacles : {&everything, &character}) {
        // Every size is tried against both obstacles before the stroke is given up, so a small
        // block clear of both beats a full-size one over the stroke. The tolerance keeps the
        // smallest size in the loop when repeated subtraction lands just under it.
        for (float scale = 1.0f; scale >= kSmallest - 1e-4f; scale -= 0.1f) {
            if (const std::optional<glm::vec2> centre = Fit(*this, designed * scale, *obstacles)) {
                Placement placement = Block(*this, *centre, scale);
                placement.clearOfStroke = obstacles == &everything || stroke.empty();
                if (!placement.clearOfStroke) {
                    // Tested against the unpadded pieces: a block that only enters the margin
                    // around the stroke still counts as clear of it.
                    placement.clearOfStroke = std::none_of(stroke.begin(), stroke.end(),
                                                           [&](const UiRect& piece) { return Covers(placement, piece); });
                }
                return placement;
            }
        }
    }
    // No room anywhere: the smallest block at the end of the safe area away from the character.
    const glm::vec2 smallest = designed * kSmallest;
    // A character centred above the middle sends the block to the bottom; a lower one, or none,
    // sends it to the top.
    const bool characterHigh = this->character && this->character->Center().y > safe.Center().y;
    const float y = characterHigh ? safe.min.y + smallest.y * 0.5f : safe.max.y - smallest.y * 0.5f;
    Placement placement = Block(*this, {safe.Center().x, y}, kSmallest);
    // Nothing was searched for this position, so both flags are measured here, without the margin.
    placement.clearOfCharacter = !this->character || !Covers(placement, *this->character);
    placement.clearOfStroke = std::none_of(stroke.begin(), stroke.end(),
                                           [&](const UiRect& piece) { return Covers(placement, piece); });
    return placement;
}

UiRect SafeArea(glm::vec2 size)
{
    // 1080 x 1920 has a ratio of 1.78, under 1.89, and keeps 48 pixels free at top and bottom.
    // 1080 x 2400 has 2.22 and keeps 120 at the top and 84 at the bottom. The width test avoids a
    // division by zero.
    const bool tall = size.x > 0.0f && size.y / size.x > 17.0f / 9.0f;
    const float top = size.y * (tall ? 0.05f : 0.025f);
    const float bottom = size.y * (tall ? 0.035f : 0.025f);
    const float side = size.x * 0.03f;
    return {{side, bottom}, {size.x - side, size.y - top}};
}

UiRect ScreenSafeArea()
{
    const glm::vec2 size = engine::Screen::Size();
    UiRect safe = SafeArea(size);
    // On each side the larger of the proportional margin and the screen's inset counts; they are
    // not added up.
    safe.min = glm::max(safe.min, engine::Screen::SafeInsetLow());
    safe.max = glm::min(safe.max, size - engine::Screen::SafeInsetHigh());
    // Insets that leave nothing between them keep a line in the middle, never an inverted box.
    safe.max = glm::max(safe.max, safe.min);
    return safe;
}

namespace {

/// Grows `box` by the screen corners of the shown renderers on `object` and its active
/// descendants; `world` is the object's own world matrix, built down from the root as
/// Transform::LocalToWorldMatrix builds it up.
void AddScreenBoxes(const engine::GameObject& object, const glm::mat4& world,
                    const engine::Camera::ScreenProjection& toScreen, std::optional<UiRect>& box)
{
    for (const std::unique_ptr<engine::Component>& component : object.Components()) {
        const auto* renderer = dynamic_cast<const engine::MeshRenderer*>(component.get());
        if (!renderer || renderer->IsDestroyRequested() || !renderer->IsActiveAndEnabled()) {
            continue;
        }
        const engine::Mesh* mesh = renderer->GetMesh();
        // The mesh's bounds are placed with the matrix passed down; a renderer without a mesh
        // gives its own world bounds.
        const engine::Bounds bounds = mesh ? mesh->GetBounds().Transformed(world) : renderer->WorldBounds();
        const glm::vec3 lo = bounds.Min();
        const glm::vec3 hi = bounds.Max();
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of the index choose low or high per axis: 5 is high x, low y, high z.
            // All eight corners are needed, since any of them may be outermost once projected.
            const glm::vec3 at((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
            const glm::vec3 screen = toScreen(at);
            const glm::vec2 point(screen.x, screen.y);
            // The first point starts the box, so a result without a value means that no renderer
            // was counted.
            if (!box) {
                box = UiRect{point, point};
            } else {
                box->min = glm::min(box->min, point);
                box->max = glm::max(box->max, point);
            }
        }
    }
    for (const engine::Transform* child : object.transform().Children()) {
        // The object's own flag is enough, because the root was checked in its hierarchy and each
        // level is checked on the way down. An inactive child drops its whole subtree.
        if (child->gameObject().ActiveSelf()) {
            AddScreenBoxes(child->gameObject(), world * child->LocalMatrix(), toScreen, box);
        }
    }
}

} // namespace

std::optional<UiRect> ScreenBoxOf(const engine::GameObject& root, const engine::Camera& camera)
{
    std::optional<UiRect> box;
    if (!root.ActiveInHierarchy()) {
        return box;
    }
    const engine::Transform* parent = root.transform().Parent();
    const glm::mat4 world = parent ? parent->LocalToWorldMatrix() * root.transform().LocalMatrix()
                                   : root.transform().LocalMatrix();
    AddScreenBoxes(root, world, camera.Projection(), box);
    return box;
}

} // namespace PEL::Presenter
