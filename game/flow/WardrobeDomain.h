#pragma once

#include "engine/di/Interfaces.h"
#include "engine/rx/Observable.h"
#include "engine/rx/ReactiveProperty.h"
#include "game/flow/HaptickPower.h"
#include "game/flow/IWardrobe.h"
#include "game/flow/StoredKeys.h"

namespace Core::Domain {

/// The haptic-power choice of the run. Every run starts at Low: the stored choice is written for
/// the record but not read back.
class WardrobeDomain final : public IWardrobe {
public:
    using Interfaces = engine::Interfaces<IWardrobe>;

    /// The store key of the choice (direct, without the game's prefix).
    static constexpr const char* SelectedHaptickPrefsKey = SDM::StoredKeys::SelectedAnimal.data();

    WardrobeDomain() : _selectedHaptick(::Core::Domain::HaptickPower::Low) {}

    ::Core::Domain::HaptickPower HaptickPower() const override { return _selectedHaptick.Value(); }
    /// Sets the choice (subscribers hear a change), then writes its int value under
    /// SelectedHaptickPrefsKey straight into the engine's store and saves, even when it did not
    /// change.
    void SelectedPower(::Core::Domain::HaptickPower skin) override;

    /// The choice: the current value at once on subscription, then every change.
    engine::rx::Observable<::Core::Domain::HaptickPower> ObservableSelectAnimal() const { return _selectedHaptick; }

private:
    void SaveSelectedPower();

    engine::rx::ReactiveProperty<::Core::Domain::HaptickPower> _selectedHaptick;
};

} // namespace Core::Domain
