#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/SdkCallLog.h"

namespace engine {

/// Stand-in of the Facebook SDK: app events and app activations. Initialisation completes one
/// frame after Init() (the next frame's timers), when the completion callback runs; without an
/// engine it completes at once.
class FacebookSdk {
public:
    static bool IsInitialized();
    /// Starts the initialisation; `onInitComplete` runs when it has completed.
    static void Init(std::function<void()> onInitComplete);
    /// Automatic logging of app events (install, launch) on or off.
    static void SetAutoLogAppEventsEnabled(bool enabled);
    static bool AutoLogAppEventsEnabled();
    /// Reports an app activation.
    static void ActivateApp();
    static int ActivationCount();
    static int InitCount();

    static const SdkCallLog& Calls();
    static nlohmann::json Dump();
    static void Reset();
};

/// Stand-in of Facebook's Audience Network SDK: the data-processing options of its advertising.
class AudienceNetworkSdk {
public:
    struct Options {
        std::vector<std::string> options;
        int country = 0;
        int state = 0;
        friend bool operator==(const Options&, const Options&) = default;
    };

    static void SetDataProcessingOptions(std::vector<std::string> options);
    static void SetDataProcessingOptions(std::vector<std::string> options, int country, int state);
    /// The last options set; nothing before the first call.
    static const std::optional<Options>& DataProcessingOptions();

    static const SdkCallLog& Calls();
    static nlohmann::json Dump();
    static void Reset();
};

} // namespace engine
