#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/SdkCallLog.h"

namespace engine {

/// Stand-in of the Tenjin SDK (install attribution), one shared instance per API key.
class TenjinSdk {
public:
    /// The SDK's store types.
    enum class AppStoreType { Unspecified = 0, GooglePlay = 1, Amazon = 2, Other = 3 };

    /// The shared instance for `apiKey`, made on first use. A key that is not 32 upper-case
    /// letters and digits is logged once as a warning (the key itself is never logged).
    static TenjinSdk& GetInstance(const std::string& apiKey);
    /// Instances made so far.
    static std::size_t InstanceCount();

    void OptIn();
    void OptOut();
    /// True after OptIn(), false after OptOut(); nothing before either.
    std::optional<bool> OptedIn() const { return _optedIn; }
    void SetAppStoreType(AppStoreType type);
    AppStoreType GetAppStoreType() const { return _storeType; }
    /// Connects (sends the session); `deferredDeepLink` handlers are not supported here.
    void Connect();
    int ConnectCount() const { return _connectCount; }
    /// Forwards AppLovin ad impressions to Tenjin from now on.
    void SubscribeAppLovinImpressions();
    bool AppLovinImpressionsSubscribed() const { return _appLovinSubscribed; }
    bool HasValidKey() const { return _validKey; }

    const SdkCallLog& Calls() const { return _calls; }
    nlohmann::json Dump() const;

    static nlohmann::json DumpAll();
    static void Reset();

    explicit TenjinSdk(bool validKey) : _validKey(validKey) {}

private:
    SdkCallLog _calls{"Tenjin"};
    std::optional<bool> _optedIn;
    AppStoreType _storeType = AppStoreType::Unspecified;
    int _connectCount = 0;
    bool _appLovinSubscribed = false;
    bool _validKey = false;
};

} // namespace engine
