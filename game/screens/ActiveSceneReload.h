#pragma once

namespace Util {

/// Loads the active scene again by its name, replacing every loaded scene (objects kept alive
/// across loads stay). The load happens at the end of the frame. Without an active scene or a
/// running engine, logs why and loads nothing.
void ReloadActiveScene();

} // namespace Util
