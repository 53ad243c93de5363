#pragma once

namespace engine {
class PreferenceStore;
}

namespace SDM {

/// The run's preference store (the application's). Without one (a test that set none), a
/// process-wide store in memory only, so that stored values still behave within the run.
engine::PreferenceStore& EngineStore();

/// Saves the run's store; a failure is logged by the store and the values stay pending.
void SaveEngineStore();

} // namespace SDM
