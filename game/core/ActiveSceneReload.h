#pragma once

namespace Util {

/// Loads the active scene again by its name, replacing every loaded scene (objects kept alive
/// across loads stay). The load happens at the end of the frame. The one way the game restarts a
/// stage: the stage loop's steps, the result screens, the reload button and the debug window all
/// come here. Without a scene manager or an active scene, logs an error and loads nothing; a name
/// the scene manager does not know is logged by the load itself.
void ReloadActiveScene();

} // namespace Util
