#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/SdkCallLog.h"

namespace engine {

/// Stand-in of the GameAnalytics SDK: game analytics events, with event submission on or off.
class GameAnalyticsSdk {
public:
    static void SetEnabledEventSubmission(bool enabled);
    /// Event submission (on until told otherwise).
    static bool EventSubmissionEnabled();
    /// Initialises the SDK with the build's game key and secret key.
    static void Initialize(const std::string& gameKey, const std::string& secretKey);
    static bool IsInitialized();
    static int InitializeCount();

    static const SdkCallLog& Calls();
    static nlohmann::json Dump();
    static void Reset();
};

} // namespace engine
