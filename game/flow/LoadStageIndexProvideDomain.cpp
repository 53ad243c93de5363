/*
 * Turns the stage counter plus a stored delta into the stage to load. The constructor reads the
 * delta from the engine store and, if the running version has no marker key yet, settles the
 * delta, writes the marker and saves, so later starts on that version skip this. After that,
 * GetLoadStageIndex reads the counter afresh on each call, adds the delta and replaces values past
 * MaxStageCount with a draw shared by the whole class.
 */
#include "game/flow/LoadStageIndexProvideDomain.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>

#include "engine/prefs/PreferenceStore.h"
#include "game/core/GameSettings.h"
#include "game/flow/EngineStore.h"

#ifndef PELORIN_APP_VERSION
#error "PELORIN_APP_VERSION (the application version string) must be defined by the build"
#endif

namespace PEL::Domain {
namespace {

/// The stage count assumed when no version of the table has run on this device.
constexpr int kDefaultPrevMaxStageCount = 150;

// Sums are formed in 64 bits and cut back here, so a counter of 2147483647 with a delta of 1 gives
// 2147483647 instead of overflowing.
int ClampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::mt19937& RandomEngine()
{
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

} // namespace

const char* ApplicationVersion() { return PELORIN_APP_VERSION; }

LoadStageIndexProvideDomain::LoadStageIndexProvideDomain(std::shared_ptr<SDM::IObservableStageProgress> stageProgress)
    : LoadStageIndexProvideDomain(std::move(stageProgress), ApplicationVersion())
{
}

LoadStageIndexProvideDomain::LoadStageIndexProvideDomain(std::shared_ptr<SDM::IObservableStageProgress> stageProgress,
                                                         std::string applicationVersion, StageDraw draw)
    : _maxStageCountDict{{"1.1.3", 200}, {"1.1.4", 200}, {"1.1.5", 250}, {"1.1.6", 300},
                         {"1.1.7", 300}, {"1.1.8", 400}, {"1.1.9", 500}},
      _stageProgress(std::move(stageProgress)), _applicationVersion(std::move(applicationVersion)),
      _draw(std::move(draw))
{
    engine::PreferenceStore& store = SDM::EngineStore();
    _playStageIndexDelta = store.GetInt(PlayStageIndexDeltaKey, SDM::StoredKeys::PlayStageIndexDeltaDefault);
    const std::string markerKey = GetDecidedPlayStageIndexDeltaKey();
    if (!store.HasKey(markerKey)) {
        // The counter is read first, then the delta is added.
        const std::int64_t playing =
            static_cast<std::int64_t>(_stageProgress ? _stageProgress->GetProgress() : 0) + _playStageIndexDelta;
        // Must be read before the marker below is written: the lookup goes by stored markers, so a
        // running version that is in the table would otherwise count as its own predecessor.
        const int prevMax = GetPrevMaxStageCount();
        if (prevMax < MaxStageCount) {
            _playStageIndexDelta = ClampToInt(std::min<std::int64_t>(prevMax - playing + 1, 0));
            store.SetInt(PlayStageIndexDeltaKey, _playStageIndexDelta);
        }
        store.SetInt(markerKey, 1);
        SDM::SaveEngineStore();
    }
    _completed = true;
}

int LoadStageIndexProvideDomain::GetPlayingProgress()
{
    const std::int64_t progress = _stageProgress ? _stageProgress->GetProgress() : 0;
    return ClampToInt(progress + _playStageIndexDelta);
}

std::string LoadStageIndexProvideDomain::GetDecidedPlayStageIndexDeltaKey() const
{
    return GetDecidedPlayerStageIndexDeltaKeyWithVersion(_applicationVersion);
}

std::string LoadStageIndexProvideDomain::GetDecidedPlayerStageIndexDeltaKeyWithVersion(const std::string& version)
{
    return SDM::StoredKeys::DecidedPlayStageIndexDelta(version);
}

int LoadStageIndexProvideDomain::GetPrevMaxStageCount() const
{
    engine::PreferenceStore& store = SDM::EngineStore();
    int count = kDefaultPrevMaxStageCount;
    // No early exit: the last match in table order wins, so the entries must stay ordered from
    // oldest to newest. With markers for 1.1.3 and 1.1.5 stored, count goes 150, 200, 250.
    for (const auto& [version, maxStageCount] : _maxStageCountDict) {
        if (store.HasKey(GetDecidedPlayerStageIndexDeltaKeyWithVersion(version))) {
            count = maxStageCount;
        }
    }
    return count;
}

int LoadStageIndexProvideDomain::GetLoadStageIndex()
{
    int index = GetPlayingProgress();
    // The remapping is 1-based; a progress outside it (0 or below included) is used as it is.
    if (!_orderArray.empty() && index >= 1 && index <= static_cast<int>(_orderArray.size())) {
        index = _orderArray[static_cast<std::size_t>(index - 1)];
    }
    // With a delta of 0, counters 0, 1 and 2 pass unchanged, while 3 takes the draw, which then
    // repeats for 4, 5 and so on until ResetRandomStageIndex sets it back to -1.
    if (index > MaxStageCount) {
        if (_randomStageIndex < 0) {
            const int drawn = _draw ? _draw() : std::uniform_int_distribution<int>(1, MaxStageCount)(RandomEngine());
            // A draw outside the stages served is brought back into them rather than served.
            _randomStageIndex = std::clamp(drawn, 1, MaxStageCount);
        }
        index = _randomStageIndex;
    }
    // Checked last, so the override is returned without a range check, and a draw made above is
    // still kept for later calls.
    if (Core::GameSettings::StageIndex != 0) {
        return Core::GameSettings::StageIndex;
    }
    return index;
}

} // namespace PEL::Domain
