#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/rx/Observable.h"
#include "engine/rx/Unit.h"
#include "engine/scene/Component.h"
#include "game/core/IGamePhasePresenter.h"
#include "game/core/IGamePhaseTrigger.h"

namespace GPM {

/// Turns the arrival of one phase into a delayed enter signal, and every other phase into a
/// delayed exit signal (the value current at subscription included). Both streams are built on
/// first request and kept. Delays count scaled game time.
class GamePhaseTriggerBase : public engine::Component, public IGamePhaseTrigger {
public:
    void OnInject(engine::Container& container) override;

    engine::rx::Observable<engine::rx::Unit> ObservableEnter() final;
    engine::rx::Observable<engine::rx::Unit> ObservableExit() final;

    void DumpState(nlohmann::json& out) const override;

    // Scene settings.
    float _enterDelay = 0.0f;
    float _exitDelay = 0.0f;

protected:
    /// The phase this trigger waits for, as an integer; evaluated for each phase value.
    virtual std::int32_t GetTargetPhase() const { return 0; }

    std::shared_ptr<IGamePhasePresenter> _gamePhasePresenter;

private:
    engine::rx::Observable<engine::rx::Unit> Build(bool enter, float delay);

    std::optional<engine::rx::Observable<engine::rx::Unit>> _observableEnter;
    std::optional<engine::rx::Observable<engine::rx::Unit>> _observableExit;
};

} // namespace GPM
