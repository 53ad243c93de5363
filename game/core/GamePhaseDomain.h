#pragma once

#include <cstdint>

#include "engine/di/Interfaces.h"
#include "engine/rx/ReactiveProperty.h"
#include "game/core/IGamePhaseController.h"
#include "game/core/IGamePhasePresenter.h"

namespace GPM {

/// The phase holder of one game scene: the phase as an integer reactive property, starting at 0
/// (WaitStart). It knows nothing of the game's enumeration.
class GamePhaseDomain final : public IGamePhaseController, public IGamePhasePresenter {
public:
    using Interfaces = engine::Interfaces<IGamePhaseController, IGamePhasePresenter>;

    GamePhaseDomain() : _phase(0) {}

    using IGamePhasePresenter::ObservablePhase;
    engine::rx::Observable<std::int32_t> ObservablePhase() const override { return _phase; }

protected:
    void SetPhaseValue(std::int32_t phase) override { _phase.SetValue(phase); }
    std::int32_t PhaseValue() const override { return _phase.Value(); }

private:
    engine::rx::ReactiveProperty<std::int32_t> _phase;
};

} // namespace GPM
