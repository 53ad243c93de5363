#pragma once

namespace PEL::Domain {

/// The index of the stage to load, from the stored stage progress.
class ILoadStageIndexProvider {
public:
    virtual ~ILoadStageIndexProvider() = default;
    /// True once the provider's once-per-version migration has finished.
    virtual bool Completed() const = 0;
    virtual int GetLoadStageIndex() = 0;
    /// Forgets the random stage chosen past the last authored stage.
    virtual void ResetRandomStageIndex() = 0;
};

} // namespace PEL::Domain
