/*
 * Animates a cover image's alpha on request from the fade service. OnInject has to run before
 * OnCreate, which subscribes to both request streams; each event then runs FadeIn or FadeOut, and
 * both go through FadeTo. They share the single _tween handle, so a new request kills the previous
 * fade before starting its own.
 */
#include "game/flow/SceneFadePresenter.h"

#include <nlohmann/json.hpp>

#include "engine/di/Container.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/rx/Disposable.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"

namespace Core::Presenter {
namespace {

constexpr double kFadeInSeconds = 0.25;
constexpr double kFadeOutSeconds = 0.5;

} // namespace

void SceneFadePresenter::OnInject(engine::Container& container) { _sceneFade = container.Resolve<Domain::ISceneFade>(); }

void SceneFadePresenter::OnCreate()
{
    if (!_sceneFade) {
        engine::Log::Error("SceneFadePresenter on \"" + gameObject().Path() +
                           "\" has no fade service: ISceneFade was not injected, so the cover never fades");
        return;
    }
    // Only logged: the subscriptions are still made, since each fade looks the handle up again and
    // does nothing while it is empty.
    if (!_image) {
        engine::Log::Error("SceneFadePresenter on \"" + gameObject().Path() + "\" has no cover image (_image)");
    }
    _sceneFade->ObservableFadeIn().Subscribe([this] { FadeIn(); }).AddTo(*this);
    _sceneFade->ObservableFadeOut().Subscribe([this] { FadeOut(); }).AddTo(*this);
}

void SceneFadePresenter::OnDisable()
{
    if (!engine::Engine::TryCurrent()) {
        return;
    }
    _tween.Kill();
}

void SceneFadePresenter::FadeIn()
{
    engine::Image* image = _image.Get();
    if (!image) {
        return;
    }
    // Set before the fade starts, so the cover catches the pointer while it is still nearly
    // transparent.
    image->SetPointerTarget(true);
    _tween.Kill();
    FadeTo(*image, 1.0f, kFadeInSeconds);
}

void SceneFadePresenter::FadeOut()
{
    engine::Image* image = _image.Get();
    if (!image) {
        return;
    }
    _tween.Kill();
    FadeTo(*image, 0.0f, kFadeOutSeconds);
    // The pointer passes the cover from now on, not only once it has faded.
    image->SetPointerTarget(false);
}

void SceneFadePresenter::FadeTo(engine::Image& image, float alpha, double duration)
{
    // The callbacks hold a handle, not the reference, because the image may be destroyed while the
    // tween runs. Starting from the live alpha, a fade-in stopped at 0.4 is followed by a fade-out
    // from 0.4 to 0 over the full 0.5 seconds.
    const engine::Handle<engine::Image> target(image);
    _tween = engine::Tween::To(
                 [target] {
                     const engine::Image* live = target.Get();
                     return live ? live->Alpha() : 0.0f;
                 },
                 [target](float value) {
                     if (engine::Image* live = target.Get()) {
                         live->SetAlpha(value);
                     }
                 },
                 alpha, duration)
                 .SetLink(image);
}

void SceneFadePresenter::DumpState(nlohmann::json& out) const
{
    const engine::Image* image = _image.Get();
    out["_image"] = image ? image->gameObject().Path() : std::string();
    out["fading"] = _tween.IsActive();
}

} // namespace Core::Presenter
