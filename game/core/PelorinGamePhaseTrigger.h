#pragma once

#include "game/core/GamePhaseTriggerBase.h"
#include "game/core/PelorinGamePhase.h"

namespace PEL::Presenter {

/// A phase trigger whose target phase and delays are scene settings (the retry button group
/// shows on its enter signal).
class PelorinGamePhaseTrigger final : public GPM::GamePhaseTriggerBase {
public:
    explicit PelorinGamePhaseTrigger(Definition::PelorinGamePhase target = Definition::PelorinGamePhase::WaitStart,
                                     float enterDelay = 0.0f, float exitDelay = 0.0f)
        : _targetPhase(target)
    {
        _enterDelay = enterDelay;
        _exitDelay = exitDelay;
    }

    Definition::PelorinGamePhase _targetPhase;

protected:
    std::int32_t GetTargetPhase() const override { return static_cast<std::int32_t>(_targetPhase); }
};

} // namespace PEL::Presenter
