/*
 * Ties a result overlay to the game phase: Ready hides it, the phase given to SubscribeOverlay
 * shows it, and button clicks go to the derived class's OnButton. OnInject must run before
 * SubscribeOverlay, which tests the phase holder only once. A missing part is logged and the
 * remaining parts are still connected.
 */
#include "game/screens/ResultPresenterBase.h"

#include <nlohmann/json.hpp>

#include "engine/di/Container.h"
#include "engine/platform/Log.h"
#include "engine/rx/Disposable.h"
#include "engine/scene/GameObject.h"
#include "game/screens/ImagePopIn.h"
#include "game/screens/OnClickAsObservable.h"

namespace PEL::Presenter {

using Definition::PelorinGamePhase;

void ResultPresenterBase::OnInject(engine::Container& container)
{
    _gamePhasePresenter = container.Resolve<GPM::IGamePhasePresenter>();
}

std::string ResultPresenterBase::Where() const
{
    // Appended, not prepended: GCC 12 at -O2 warns (-Wrestrict) on "..." + std::string.
    std::string where = "\"";
    where += gameObject().Path();
    where += '"';
    return where;
}

void ResultPresenterBase::SubscribeOverlay(PelorinGamePhase resultPhase)
{
    // Only reported: the subscriptions below are made all the same, and Ready and ShowResult test
    // the handle again on each call.
    if (!_fadePresenter) {
        engine::Log::Error("The result overlay " + Where() + " has no _fadePresenter: it is never shown or hidden");
    }
    if (_gamePhasePresenter) {
        auto phases = _gamePhasePresenter->ObservablePhase<PelorinGamePhase>();
        phases.Where([](const PelorinGamePhase& phase) { return phase == PelorinGamePhase::Ready; })
            .Subscribe([this] { Ready(); })
            .AddTo(*this);
        // resultPhase is captured by value because the filter outlives this call.
        phases.Where([resultPhase](const PelorinGamePhase& phase) { return phase == resultPhase; })
            .Subscribe([this] { ShowResult(); })
            .AddTo(*this);
    } else {
        engine::Log::Error("The result overlay " + Where() + " has no phase holder: it never follows the game");
    }
    if (engine::Button* button = _retryButton.Get()) {
        Util::OnClickAsObservable(*button).Subscribe([this] { OnButton(); }).AddTo(*this);
    } else {
        engine::Log::Error("The result overlay " + Where() + " has no _retryButton: the player cannot go on");
    }
}

void ResultPresenterBase::Ready()
{
    if (Util::CanvasFadePresenter* fade = _fadePresenter.Get()) {
        fade->FadeOut(0.0f, 0.0f);
    }
}

void ResultPresenterBase::ShowResult()
{
    if (Util::CanvasFadePresenter* fade = _fadePresenter.Get()) {
        fade->FadeIn(0.0f, 0.0f);
    }
    // Independent of the fader, so the image pops in each time the result phase arrives, even when
    // there is no fader to show the overlay.
    if (engine::Image* image = _image.Get()) {
        Util::PopIn(image->gameObject().transform());
    }
}

void ResultPresenterBase::DumpState(nlohmann::json& out) const
{
    // An unset handle is written as an empty path, so the keys are present in every dump.
    out["_fadePresenter"] = _fadePresenter ? _fadePresenter->gameObject().Path() : std::string();
    out["_retryButton"] = _retryButton ? _retryButton->gameObject().Path() : std::string();
    out["_image"] = _image ? _image->gameObject().Path() : std::string();
}

} // namespace PEL::Presenter
