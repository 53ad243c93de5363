/*
 * Ties a button to a reload of the active scene. The subscription is made once in OnCreate and
 * ends with the component.
 */
#include "game/screens/ReloadPresenter.h"

#include <nlohmann/json.hpp>

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/rx/Disposable.h"
#include "engine/scene/GameObject.h"
#include "game/core/ActiveSceneReload.h"
#include "game/screens/OnClickAsObservable.h"

namespace PEL::Presenter {

void ReloadPresenter::OnCreate()
{
    if (engine::Button* button = _reloadButton.Get()) {
        Util::OnClickAsObservable(*button).Subscribe([this] { Reload(); }).AddTo(*this);
    } else {
        // Without a button the component stays idle, and the path in the log tells which object to
        // fix.
        engine::Log::Error("ReloadPresenter on \"" + gameObject().Path() + "\" has no _reloadButton");
    }
}

void ReloadPresenter::Reload()
{
    if (engine::Engine* running = engine::Engine::TryCurrent()) {
        // Done before the reload; without a running engine the reload is still asked for.
        running->SetTimeScale(1.0);
    }
    Util::ReloadActiveScene();
}

void ReloadPresenter::DumpState(nlohmann::json& out) const
{
    out["_reloadButton"] = _reloadButton ? _reloadButton->gameObject().Path() : std::string();
}

} // namespace PEL::Presenter
