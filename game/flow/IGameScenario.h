#pragma once

#include <string>

namespace GSM {

/// Names the content scene to load next and records which scenes have ended.
class IGameScenario {
public:
    virtual ~IGameScenario() = default;
    /// The scene to load next. Clears the stored bit set of ended scenes (unless a fixed
    /// scenario is set).
    virtual std::string GetNextSceneName() = 0;
    /// Records in the stored bit set that `sceneName` has ended.
    virtual void EndScenario(const std::string& sceneName) = 0;
};

} // namespace GSM
