/*
 * Keeps the state of both SDKs in memory and records the calls that change it in a call log, which
 * the getters and Dump() then expose. Init only starts the initialisation: a completion closure,
 * run by the engine's timers or on the spot, sets the flag and calls back. Each SDK has its own
 * state object, and Reset() replaces its contents in place.
 */
#include "engine/platform/FacebookSdk.h"

#include "engine/loop/Engine.h"

namespace engine {
namespace {

struct FacebookState {
    SdkCallLog calls{"Facebook"};
    bool initialized = false;
    int initCount = 0;
    bool autoLogAppEvents = true;
    int activations = 0;
    /// Bumped by Reset(), so that a completion scheduled before it does nothing.
    int generation = 0;
};

FacebookState& Facebook()
{
    // Built on first use, so code that runs during static initialisation can call in too.
    static FacebookState state;
    return state;
}

struct AudienceNetworkState {
    SdkCallLog calls{"AudienceNetwork"};
    std::optional<AudienceNetworkSdk::Options> options;
};

AudienceNetworkState& AudienceNetwork()
{
    static AudienceNetworkState state;
    return state;
}

// Formats the options for the call log: two items give ["a", "b"], an empty list gives []. Quotes
// inside an item are not escaped, so the result is for reading, not parsing.
std::string Join(const std::vector<std::string>& items)
{
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += (i ? ", \"" : "\"") + items[i] + "\"";
    }
    return text + "]";
}

} // namespace

bool FacebookSdk::IsInitialized() { return Facebook().initialized; }

void FacebookSdk::Init(std::function<void()> onInitComplete)
{
    FacebookState& state = Facebook();
    // Counts starts, not completions: it rises even if a Reset() later cancels this
    // initialisation.
    ++state.initCount;
    state.calls.Record("init started");
    // Copied into the closure to be compared when it runs. An Init at generation 0 followed by
    // Reset() finds 1 there, so it neither sets the flag nor calls back.
    const int generation = state.generation;
    auto complete = [generation, callback = std::move(onInitComplete)] {
        FacebookState& now = Facebook();
        if (now.generation != generation) {
            return;
        }
        // Set before the callback runs, so that the callback already sees IsInitialized() as true.
        now.initialized = true;
        now.calls.Record("init complete");
        if (callback) {
            callback();
        }
    };
    if (Engine* engine = Engine::TryCurrent()) {
        // The SDK reports back on the main thread, a frame later.
        engine->Timers().After(0.0, std::move(complete), true);
    } else {
        // Here the callback runs inside Init(), before it returns to the caller.
        complete();
    }
}

void FacebookSdk::SetAutoLogAppEventsEnabled(bool enabled)
{
    Facebook().autoLogAppEvents = enabled;
    Facebook().calls.Record(std::string("automatic app-event logging ") + (enabled ? "on" : "off"));
}

bool FacebookSdk::AutoLogAppEventsEnabled() { return Facebook().autoLogAppEvents; }

void FacebookSdk::ActivateApp()
{
    ++Facebook().activations;
    Facebook().calls.Record("app activated");
}

int FacebookSdk::ActivationCount() { return Facebook().activations; }
int FacebookSdk::InitCount() { return Facebook().initCount; }
const SdkCallLog& FacebookSdk::Calls() { return Facebook().calls; }

nlohmann::json FacebookSdk::Dump()
{
    const FacebookState& state = Facebook();
    return {{"initialized", state.initialized},
            {"initCount", state.initCount},
            {"autoLogAppEvents", state.autoLogAppEvents},
            {"activations", state.activations},
            {"calls", state.calls.Dump()}};
}

void FacebookSdk::Reset()
{
    // Read before the assignment, which would put the generation back to 0 and let a pending
    // completion match again.
    const int generation = Facebook().generation + 1;
    Facebook() = FacebookState{};
    Facebook().generation = generation;
}

void AudienceNetworkSdk::SetDataProcessingOptions(std::vector<std::string> options)
{
    // Recorded first, because the next line moves the list away.
    AudienceNetwork().calls.Record("data-processing options " + Join(options));
    // Without a location, country and state are stored as 0, so this call compares equal to the
    // longer overload given 0 and 0.
    AudienceNetwork().options = Options{std::move(options), 0, 0};
}

void AudienceNetworkSdk::SetDataProcessingOptions(std::vector<std::string> options, int country, int state)
{
    AudienceNetwork().calls.Record("data-processing options " + Join(options) + " country " +
                                   std::to_string(country) + " state " + std::to_string(state));
    AudienceNetwork().options = Options{std::move(options), country, state};
}

const std::optional<AudienceNetworkSdk::Options>& AudienceNetworkSdk::DataProcessingOptions()
{
    return AudienceNetwork().options;
}

const SdkCallLog& AudienceNetworkSdk::Calls() { return AudienceNetwork().calls; }

nlohmann::json AudienceNetworkSdk::Dump()
{
    nlohmann::json out = {{"calls", AudienceNetwork().calls.Dump()}};
    // Options never set are dumped as null with no country or state keys, which tells them apart
    // from an empty list that was set.
    if (const auto& options = AudienceNetwork().options) {
        out["dataProcessingOptions"] = options->options;
        out["country"] = options->country;
        out["state"] = options->state;
    } else {
        out["dataProcessingOptions"] = nullptr;
    }
    return out;
}

void AudienceNetworkSdk::Reset() { AudienceNetwork() = AudienceNetworkState{}; }

} // namespace engine
