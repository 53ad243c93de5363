#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/di/Inject.h"
#include "engine/di/Interfaces.h"
#include "game/flow/ILoadStageIndexProvider.h"
#include "game/flow/IObservableStageProgress.h"
#include "game/flow/StoredKeys.h"

namespace PEL::Domain {

/// The application version string of this build (the build setting PELORIN_APP_VERSION).
const char* ApplicationVersion();

/// Turns the stored stage progress plus a stored per-install delta into the stage index to load:
/// 0, 1, 2 in order, then one of 1 and 2 drawn at random once for the run. When it is created it
/// decides the delta once per application version (a marker key per version remembers that it
/// did) and then reports Completed.
class LoadStageIndexProvideDomain final : public ILoadStageIndexProvider {
public:
    using Interfaces = engine::Interfaces<ILoadStageIndexProvider>;
    using Inject = engine::Inject<SDM::IObservableStageProgress>;

    /// Direct key of the play-stage index delta.
    static constexpr const char* PlayStageIndexDeltaKey = SDM::StoredKeys::PlayStageIndexDelta.data();
    /// The highest stage index served in order.
    static constexpr int MaxStageCount = 2;
    /// Draws the stage served past MaxStageCount: a number from 1 to MaxStageCount.
    using StageDraw = std::function<int()>;

    /// Runs the migration for the running application version (all synchronous).
    explicit LoadStageIndexProvideDomain(std::shared_ptr<SDM::IObservableStageProgress> stageProgress);
    /// The same, as if the application's version string were `applicationVersion` (tests, tools),
    /// drawing the stage past MaxStageCount with `draw` (empty: a uniform draw from a random seed).
    LoadStageIndexProvideDomain(std::shared_ptr<SDM::IObservableStageProgress> stageProgress,
                                std::string applicationVersion, StageDraw draw = {});

    bool Completed() const override { return _completed; }
    /// The playing progress mapped to a stage index; past MaxStageCount the class-wide random
    /// stage (1 or 2). A non-zero GameSettings::StageIndex overrides the result.
    int GetLoadStageIndex() override;
    void ResetRandomStageIndex() override { _randomStageIndex = -1; }

private:
    friend struct LoadStageIndexProvideDomainProbe;

    /// Stage progress + delta.
    int GetPlayingProgress();
    /// The marker key of the running application version.
    std::string GetDecidedPlayStageIndexDeltaKey() const;
    /// "decidedPlayStageIndexDelta" followed directly by `version`.
    static std::string GetDecidedPlayerStageIndexDeltaKeyWithVersion(const std::string& version);
    /// The count of the last version of the table whose marker is stored; 150 when none is.
    int GetPrevMaxStageCount() const;

    /// Version string to the stage count of that version, in the table's order.
    std::vector<std::pair<std::string, int>> _maxStageCountDict;
    std::shared_ptr<SDM::IObservableStageProgress> _stageProgress;
    int _playStageIndexDelta = 0;
    /// An optional remapping of playing progress (1-based) to stage index; nothing assigns it.
    std::vector<int> _orderArray;
    bool _completed = false;
    std::string _applicationVersion;
    StageDraw _draw;
    /// One for the class: -1 until drawn, and again after ResetRandomStageIndex.
    static inline int _randomStageIndex = -1;
};

} // namespace PEL::Domain
