#include "game/flow/EngineStore.h"

#include "engine/platform/Log.h"
#include "engine/prefs/PreferenceStore.h"

namespace SDM {

engine::PreferenceStore& EngineStore()
{
    if (engine::PreferenceStore* store = engine::PreferenceStore::Current()) {
        return *store;
    }
    static engine::PreferenceStore memoryOnly;
    static bool warned = false;
    if (!warned) {
        warned = true;
        engine::Log::Warning("No preference store is open: stored values are kept in memory for this run only");
    }
    return memoryOnly;
}

void SaveEngineStore()
{
    // The store logs a failed save once and keeps the values pending for the next one.
    (void)EngineStore().Save();
}

} // namespace SDM
