#pragma once

namespace Core {

/// Run-wide flags, one object per run (project container).
class GlobalValueDomain {
public:
    /// Raised by the retry and next-stage commands just before they load a scene.
    bool AutoLoad = false;
    bool DisplayTitle = true;
};

} // namespace Core
