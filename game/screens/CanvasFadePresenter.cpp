/*
 * Runs at most one alpha tween on a UiGroup and switches the group's input flags around it. Both
 * fades get the group through CanvasGroup, leave early if the alpha is already at the target, and
 * otherwise replace the tween held in _tween. Callbacks capture a handle and look the group up on
 * each call, so they do nothing once the group is gone.
 */
#include "game/screens/CanvasFadePresenter.h"

#include <nlohmann/json.hpp>

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"

namespace Util {
namespace {

engine::TweenHandle AlphaTween(engine::UiGroup& group, float alpha, float duration, float delay)
{
    const engine::Handle<engine::UiGroup> target(group);
    return engine::Tween::To(
               [target] {
                   const engine::UiGroup* live = target.Get();
                   return live ? live->Alpha() : 0.0f;
               },
               [target](float value) {
                   if (engine::UiGroup* live = target.Get()) {
                       live->SetAlpha(value);
                   }
               },
               alpha, duration)
        .SetDelay(delay)
        .SetLink(group);
}

} // namespace

engine::UiGroup* CanvasFadePresenter::CanvasGroup()
{
    if (!_canvasGroup) {
        _canvasGroup = engine::Handle<engine::UiGroup>(gameObject().GetComponent<engine::UiGroup>());
    }
    engine::UiGroup* group = _canvasGroup.Get();
    // Logged once per component, since the flag is never cleared; later fades without a group
    // return silently.
    if (!group && !_reportedMissingGroup) {
        _reportedMissingGroup = true;
        engine::Log::Error("CanvasFadePresenter on \"" + gameObject().Path() +
                           "\" has no UI group to fade: set _canvasGroup or add a UiGroup to the object");
    }
    return group;
}

void CanvasFadePresenter::FadeIn(float duration, float delay)
{
    engine::UiGroup* group = CanvasGroup();
    // The comparison is exact: at alpha 0.99 a fade still starts and takes the full duration.
    if (!group || group->Alpha() == 1.0f) {
        return;
    }
    // Without the kill, the old tween and the new one would both write the alpha.
    _tween.Kill();
    const engine::Handle<engine::UiGroup> target(*group);
    _tween = AlphaTween(*group, 1.0f, duration, delay).OnComplete([target] {
        if (engine::UiGroup* live = target.Get()) {
            live->SetInteractable(true);
            live->SetBlocksPointer(true);
        }
    });
}

void CanvasFadePresenter::FadeOut(float duration, float delay)
{
    engine::UiGroup* group = CanvasGroup();
    if (!group || group->Alpha() == 0.0f) {
        return;
    }
    // Switched off before the delay starts counting, so the group takes no input while it is still
    // fully visible.
    group->SetInteractable(false);
    group->SetBlocksPointer(false);
    _tween.Kill();
    _tween = AlphaTween(*group, 0.0f, duration, delay);
}

void CanvasFadePresenter::OnDisable()
{
    if (!engine::Engine::TryCurrent()) {
        return;
    }
    _tween.Kill();
}

void CanvasFadePresenter::DumpState(nlohmann::json& out) const
{
    const engine::UiGroup* group = _canvasGroup.Get();
    out["_canvasGroup"] = group ? group->gameObject().Path() : std::string();
    out["fading"] = _tween.IsActive();
}

} // namespace Util
