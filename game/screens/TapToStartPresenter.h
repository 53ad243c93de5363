#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Graphic.h"
#include "game/core/IGamePhasePresenter.h"
#include "game/screens/CanvasFadePresenter.h"

namespace PEL::Presenter {

/// The tap-to-start overlay: stays as the scene set it up until play begins, then is hidden at
/// once. Its image blinks from its creation on (alpha to 0 and back, 1 s each way), whether the
/// overlay is shown or not, until the image is destroyed.
class TapToStartPresenter final : public engine::Component {
public:
    void OnInject(engine::Container& container) override;
    /// Subscribes to the phase Playing for the component's life, then starts the blink.
    void OnCreate() override;
    void DumpState(nlohmann::json& out) const override;

    // Scene settings.
    engine::Handle<Util::CanvasFadePresenter> _canvasFadePresenter;
    /// The blinking graphic (an image, or a text shown as one).
    engine::Handle<engine::Graphic> _imageTapToStart;

private:
    void Playing();

    std::shared_ptr<GPM::IGamePhasePresenter> _gamePhasePresenter;
};

} // namespace PEL::Presenter
