/*
 * Turns the scene's phase stream into two delayed signals, one for the target phase and one for
 * the other phases. Injection must supply the phase presenter before either signal is first asked
 * for. Each signal is built on first request and then kept, so later callers get the same stream.
 */
#include "game/core/GamePhaseTriggerBase.h"

#include <nlohmann/json.hpp>

#include "engine/di/Container.h"
#include "engine/platform/Log.h"

namespace GPM {

void GamePhaseTriggerBase::OnInject(engine::Container& container)
{
    _gamePhasePresenter = container.Resolve<IGamePhasePresenter>();
}

engine::rx::Observable<engine::rx::Unit> GamePhaseTriggerBase::Build(bool enter, float delay)
{
    // Without a presenter the caller gets an empty observable and the log names the object.
    if (!_gamePhasePresenter) {
        engine::Log::Error(TypeName() + " on \"" + gameObject().Path() +
                           "\" has no phase holder: it was not injected by a scene container");
        return {};
    }
    // The filter asks the trigger for its target each time; a trigger that is gone passes nothing.
    engine::Handle<GamePhaseTriggerBase> self(this);
    return _gamePhasePresenter->ObservablePhase()
        .Where([self, enter](const std::int32_t& phase) {
            const GamePhaseTriggerBase* trigger = self.Get();
            // With target 2, phase 2 passes the enter filter, while phases 1 and 3 pass the exit
            // filter, whether or not 2 came before.
            return trigger && ((phase == trigger->GetTargetPhase()) == enter);
        })
        .Select([](const std::int32_t&) { return engine::rx::Unit{}; })
        .Delay(delay);
}

engine::rx::Observable<engine::rx::Unit> GamePhaseTriggerBase::ObservableEnter()
{
    if (!_observableEnter) {
        // The delay is read at this first build; changing it later does not alter the stream.
        _observableEnter = Build(true, _enterDelay);
    }
    return *_observableEnter;
}

engine::rx::Observable<engine::rx::Unit> GamePhaseTriggerBase::ObservableExit()
{
    if (!_observableExit) {
        _observableExit = Build(false, _exitDelay);
    }
    return *_observableExit;
}

void GamePhaseTriggerBase::DumpState(nlohmann::json& out) const
{
    out["_enterDelay"] = _enterDelay;
    out["_exitDelay"] = _exitDelay;
    out["targetPhase"] = GetTargetPhase();
}

} // namespace GPM
