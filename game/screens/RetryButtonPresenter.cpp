/*
 * Hides a button group at creation, fades it in when the trigger signals, and forwards clicks to
 * the screen commands obtained in OnInject. The three scene handles are checked separately in
 * OnCreate, so a missing one is logged and disables only its own part.
 */
#include "game/screens/RetryButtonPresenter.h"

#include <nlohmann/json.hpp>

#include "engine/di/Container.h"
#include "engine/platform/Log.h"
#include "engine/rx/Disposable.h"
#include "engine/scene/GameObject.h"
#include "game/screens/OnClickAsObservable.h"

namespace PEL::Presenter {
namespace {

/// The retry group's fade-in, in seconds.
constexpr float kShowSeconds = 0.5f;

} // namespace

void RetryButtonPresenter::OnInject(engine::Container& container) { _screen = container.Resolve<Domain::IPelorinScreen>(); }

void RetryButtonPresenter::OnCreate()
{
    const std::string where = "RetryButtonPresenter on \"" + gameObject().Path() + "\"";
    if (Util::CanvasFadePresenter* fade = _fadePresenter.Get()) {
        // Hidden before the trigger is subscribed to, so that a signal arriving during the
        // subscription would not have its fade-in undone by this call.
        fade->FadeOut(0.0f, 0.0f);
    } else {
        engine::Log::Error(where + " has no _fadePresenter: the button group is never hidden or shown");
    }
    if (GPM::GamePhaseTriggerBase* trigger = _clearTrigger.Get()) {
        trigger->ObservableEnter().Subscribe([this] { ShowButton(); }).AddTo(*this);
    } else {
        engine::Log::Error(where + " has no _clearTrigger: the button group is never shown");
    }
    if (engine::Button* button = _nextStageButton.Get()) {
        Util::OnClickAsObservable(*button).Subscribe([this] { Retry(); }).AddTo(*this);
    } else {
        engine::Log::Error(where + " has no _nextStageButton: nothing can ask for a retry");
    }
}

void RetryButtonPresenter::ShowButton()
{
    // The handle is resolved again at each signal, since the fader may have gone since OnCreate.
    if (Util::CanvasFadePresenter* fade = _fadePresenter.Get()) {
        fade->FadeIn(kShowSeconds, 0.0f);
    }
}

void RetryButtonPresenter::Retry()
{
    engine::Log::Info("Retry");
    // Without screen commands a click leaves only the log line above.
    if (_screen) {
        _screen->Retry();
    }
}

void RetryButtonPresenter::DumpState(nlohmann::json& out) const
{
    out["_clearTrigger"] = _clearTrigger ? _clearTrigger->gameObject().Path() : std::string();
    out["_fadePresenter"] = _fadePresenter ? _fadePresenter->gameObject().Path() : std::string();
    out["_nextStageButton"] = _nextStageButton ? _nextStageButton->gameObject().Path() : std::string();
}

} // namespace PEL::Presenter
