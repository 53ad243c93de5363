#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/Image.h"
#include "game/flow/ISceneFade.h"

namespace Core::Presenter {

/// Fades a full-screen cover image in (0.25 s, catching the pointer) and out (0.5 s, letting the
/// pointer through at once) when the fade service asks. A new fade kills the running one, which
/// stays at the alpha it reached.
class SceneFadePresenter final : public engine::Component {
public:
    void OnInject(engine::Container& container) override;
    /// Subscribes to the fade-in stream, then to the fade-out stream, for the component's life.
    void OnCreate() override;
    /// Kills the running fade (unless the tween system is already gone).
    void OnDisable() override;
    void DumpState(nlohmann::json& out) const override;

    /// The cover image (scene setting).
    engine::Handle<engine::Image> _image;

private:
    void FadeIn();
    void FadeOut();
    void FadeTo(engine::Image& image, float alpha, double duration);

    std::shared_ptr<Domain::ISceneFade> _sceneFade;
    engine::TweenHandle _tween;
};

} // namespace Core::Presenter
