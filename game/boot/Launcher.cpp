#include "game/boot/Launcher.h"

#include <exception>

#include "engine/platform/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/tasks/OperationCancelledError.h"
#include "engine/tasks/TaskState.h"
#include "game/boot/AttRequiredChecker.h"
#include "game/boot/UrlParameterHandler.h"

namespace QV::QVL {

void Launcher::Initialize(std::function<void()> onCompleted) { Run(std::move(onCompleted)).Forget(); }

engine::Task<void> Launcher::Run(std::function<void()> onCompleted)
{
    const std::shared_ptr<Launcher> self = shared_from_this();
    self->InstantiateUrlParameterHandler();
    std::string failure;
    try {
        co_await self->Initialize();
    } catch (const engine::OperationCancelledError&) {
        throw; // the run is ending: nothing more to start
    } catch (...) {
        failure = engine::DescribeException(std::current_exception());
    }
    if (!failure.empty()) {
        // A step that failed must not hold the player in the boot screen.
        engine::Log::Error("#QVL: the boot sequence failed (" + failure + "); the game starts anyway");
    }
    if (onCompleted) {
        onCompleted();
    }
}

engine::Task<void> Launcher::Initialize()
{
    const bool attRequired = _attRequired ? _attRequired() : QV::ATT::AttRequiredChecker::AttRequired();
    if (attRequired) {
        (void)co_await _att->ShowAtt();
        co_await _privacyTrackingConsent->Initialize(true, true);
    } else {
        co_await _privacyTrackingConsent->Initialize(false, true);
    }
}

void Launcher::InstantiateUrlParameterHandler()
{
    engine::SceneManager* scenes = engine::SceneManager::Current();
    if (scenes == nullptr) {
        engine::Log::Error("#QVL: no scenes to hold the UrlParameterHandler; the launch URL is not read");
        return;
    }
    // While the boot scene is being built no scene is active yet; the object survives scene loads
    // anyway, so it may as well start among the surviving objects.
    engine::Scene* scene = scenes->ActiveScene() ? scenes->ActiveScene() : &scenes->PersistentScene();
    engine::GameObject& object = scene->CreateObject("UrlParameterHandler");
    auto* handler = &object.AddComponent<QV::PTT::UrlParameterHandler>();
    try {
        handler->CheckUrlParameter();
    } catch (...) {
        engine::Log::Warning("#QVL: the launch URL could not be read (" +
                             engine::DescribeException(std::current_exception()) +
                             "); the boot goes on with the stored consent");
    }
}

} // namespace QV::QVL
