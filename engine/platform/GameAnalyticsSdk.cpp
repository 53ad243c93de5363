/*
 * Holds the SDK's switches and counters in one static state object; the setters change it and add
 * a line to the call log, and Dump() reports both together. Event submission and initialisation
 * are independent, so they may be called in either order.
 */
#include "engine/platform/GameAnalyticsSdk.h"

namespace engine {
namespace {

struct GameAnalyticsState {
    SdkCallLog calls{"GameAnalytics"};
    bool eventSubmission = true;
    bool initialized = false;
    int initializeCount = 0;
    bool hasKeys = false;
};

GameAnalyticsState& State()
{
    static GameAnalyticsState state;
    return state;
}

} // namespace

void GameAnalyticsSdk::SetEnabledEventSubmission(bool enabled)
{
    State().eventSubmission = enabled;
    State().calls.Record(std::string("event submission ") + (enabled ? "enabled" : "disabled"));
}

bool GameAnalyticsSdk::EventSubmissionEnabled() { return State().eventSubmission; }

void GameAnalyticsSdk::Initialize(const std::string& gameKey, const std::string& secretKey)
{
    GameAnalyticsState& state = State();
    // Set whether or not the keys are present; a repeated call counts again and judges the keys
    // afresh.
    state.initialized = true;
    ++state.initializeCount;
    // Both keys are needed: one alone counts as no keys.
    state.hasKeys = !gameKey.empty() && !secretKey.empty();
    // The keys are the build's secrets: only whether they are set is recorded.
    state.calls.Record(std::string("initialized") + (state.hasKeys ? "" : " without game keys"));
}

bool GameAnalyticsSdk::IsInitialized() { return State().initialized; }
int GameAnalyticsSdk::InitializeCount() { return State().initializeCount; }
const SdkCallLog& GameAnalyticsSdk::Calls() { return State().calls; }

nlohmann::json GameAnalyticsSdk::Dump()
{
    const GameAnalyticsState& state = State();
    return {{"initialized", state.initialized},
            {"initializeCount", state.initializeCount},
            {"gameKeysSet", state.hasKeys},
            {"eventSubmission", state.eventSubmission},
            {"calls", state.calls.Dump()}};
}

// Assigns in place, so a reference from Calls() stays valid but sees a fresh log; event submission
// is on again.
void GameAnalyticsSdk::Reset() { State() = GameAnalyticsState{}; }

} // namespace engine
