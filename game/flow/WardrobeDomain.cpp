/*
 * Publishes a new haptic choice through the reactive property first, then stores it by reading
 * that same property back, so the order of the two steps matters.
 */
#include "game/flow/WardrobeDomain.h"

#include <cstdint>

#include "engine/prefs/PreferenceStore.h"
#include "game/flow/EngineStore.h"

namespace Core::Domain {

void WardrobeDomain::SelectedPower(::Core::Domain::HaptickPower skin)
{
    _selectedHaptick.SetValue(skin);
    SaveSelectedPower();
}

void WardrobeDomain::SaveSelectedPower()
{
    SDM::EngineStore().SetInt(SelectedHaptickPrefsKey, static_cast<std::int32_t>(_selectedHaptick.Value()));
    SDM::SaveEngineStore();
}

} // namespace Core::Domain
