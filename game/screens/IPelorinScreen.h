#pragma once

namespace PEL::Domain {

/// The screen commands behind the retry button group.
class IPelorinScreen {
public:
    virtual ~IPelorinScreen() = default;
    /// Does nothing.
    virtual void GameClear() = 0;
    /// Does nothing.
    virtual void GoToTitle() = 0;
    /// Goes on to the scenario's next scene, once per phase model.
    virtual void NextStage() = 0;
    /// Restarts the current content scene, once per phase model.
    virtual void Retry() = 0;
};

} // namespace PEL::Domain
