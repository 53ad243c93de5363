/*
 * Hides an overlay when the game phase becomes Playing and keeps its graphic blinking. The two are
 * independent: hiding goes through a subscription that needs the phase holder from OnInject, while
 * the blink is an endless tween started in OnCreate that only needs the graphic.
 */
#include "game/screens/TapToStartPresenter.h"

#include <nlohmann/json.hpp>

#include "engine/di/Container.h"
#include "engine/platform/Log.h"
#include "engine/rx/Disposable.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/core/PelorinGamePhase.h"

namespace PEL::Presenter {

using Definition::PelorinGamePhase;

void TapToStartPresenter::OnInject(engine::Container& container)
{
    _gamePhasePresenter = container.Resolve<GPM::IGamePhasePresenter>();
}

void TapToStartPresenter::OnCreate()
{
    const std::string where = "TapToStartPresenter on \"" + gameObject().Path() + "\"";
    if (_gamePhasePresenter) {
        _gamePhasePresenter->ObservablePhase<PelorinGamePhase>()
            .Where([](const PelorinGamePhase& phase) { return phase == PelorinGamePhase::Playing; })
            .Subscribe([this] { Playing(); })
            .AddTo(*this);
    } else {
        engine::Log::Error(where + " has no phase holder: the overlay is never hidden");
    }
    // Only reported here; Playing tests the handle again before using it.
    if (!_canvasFadePresenter) {
        engine::Log::Error(where + " has no _canvasFadePresenter: the overlay is never hidden");
    }
    if (engine::Graphic* image = _imageTapToStart.Get()) {
        // The tween's callbacks capture this handle rather than a raw pointer and resolve it on
        // each call, so a destroyed graphic reads as alpha 0 and is not written to.
        const engine::Handle<engine::Graphic> target(*image);
        // The tween starts from the graphic's current alpha. InCubic makes the fade slow at first:
        // from alpha 1, half a second in, the progress is 0.5 cubed, or 0.125, which leaves alpha
        // at 0.875. The loop count of -1 repeats without end, and the link ties the tween's life
        // to the graphic.
        engine::Tween::To(
            [target] {
                const engine::Graphic* live = target.Get();
                return live ? live->Alpha() : 0.0f;
            },
            [target](float alpha) {
                if (engine::Graphic* live = target.Get()) {
                    live->SetAlpha(alpha);
                }
            },
            0.0f, 1.0)
            .SetEase(engine::Ease::InCubic)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetLink(*image);
    }
}

void TapToStartPresenter::Playing()
{
    // A fade of zero seconds, so the overlay does not linger over play.
    if (Util::CanvasFadePresenter* fade = _canvasFadePresenter.Get()) {
        fade->FadeOut(0.0f, 0.0f);
    }
}

void TapToStartPresenter::DumpState(nlohmann::json& out) const
{
    out["_canvasFadePresenter"] = _canvasFadePresenter ? _canvasFadePresenter->gameObject().Path() : std::string();
    out["_imageTapToStart"] = _imageTapToStart ? _imageTapToStart->gameObject().Path() : std::string();
}

} // namespace PEL::Presenter
