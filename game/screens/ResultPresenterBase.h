#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/core/IGamePhasePresenter.h"
#include "game/core/PelorinGamePhase.h"
#include "game/screens/CanvasFadePresenter.h"

namespace PEL::Presenter {

/// What the clear and the failed overlays share: hidden at once on Ready, shown at once on their
/// result phase with the image popping in, and a button whose every click runs the overlay's
/// reaction (usable only once the overlay's fade-in has completed).
class ResultPresenterBase : public engine::Component {
public:
    void OnInject(engine::Container& container) override;
    void DumpState(nlohmann::json& out) const override;

    // Scene settings.
    engine::Handle<Util::CanvasFadePresenter> _fadePresenter;
    engine::Handle<engine::Button> _retryButton;
    /// Pops in when the overlay is shown.
    engine::Handle<engine::Image> _image;

protected:
    /// Subscribes to Ready, then to `resultPhase`, then to the button's clicks (calling
    /// `OnButton`), each for the component's life. Logs once what is missing.
    void SubscribeOverlay(Definition::PelorinGamePhase resultPhase);
    virtual void OnButton() = 0;
    std::string Where() const;

private:
    void Ready();
    void ShowResult();

    std::shared_ptr<GPM::IGamePhasePresenter> _gamePhasePresenter;
};

} // namespace PEL::Presenter
