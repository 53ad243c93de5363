#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/UiGroup.h"

namespace Util {

/// Fades a UI group's alpha with a tween and keeps its interactable and pointer-blocking flags in
/// step: a fade-in turns them on only when it completes, a fade-out turns them off at once. A
/// fade towards the alpha the group already has exactly does nothing at all. Each fade kills the
/// one before it (which stays at the alpha it reached, without its completion).
class CanvasFadePresenter final : public engine::Component {
public:
    /// To alpha 1 over `duration` s after `delay` s; interactable and blocking once it completes.
    void FadeIn(float duration, float delay);
    /// Not interactable nor blocking at once, then to alpha 0 over `duration` s after `delay` s.
    void FadeOut(float duration, float delay);

    /// Kills the running fade (unless the tween system is already gone, at shutdown).
    void OnDisable() override;
    void DumpState(nlohmann::json& out) const override;

    /// The group to fade (scene setting); when empty, the group on this component's own object.
    engine::Handle<engine::UiGroup> _canvasGroup;

private:
    /// `_canvasGroup`, filled from the own object when it is empty or its group is gone.
    engine::UiGroup* CanvasGroup();

    engine::TweenHandle _tween;
    bool _reportedMissingGroup = false;
};

} // namespace Util
