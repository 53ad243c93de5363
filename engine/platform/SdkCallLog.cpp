#include "engine/platform/SdkCallLog.h"

#include "engine/platform/FacebookSdk.h"
#include "engine/platform/GameAnalyticsSdk.h"
#include "engine/platform/Log.h"
#include "engine/platform/TenjinSdk.h"

namespace engine {

void SdkCallLog::Record(std::string call)
{
    // What a stand-in was asked is for developers (the dump lists it too): stderr shows it only
    // when asked for.
    Log::Debug(_service + ": " + call);
    _calls.push_back(std::move(call));
}

nlohmann::json DumpServiceSdks()
{
    return {{"facebook", FacebookSdk::Dump()},
            {"audienceNetwork", AudienceNetworkSdk::Dump()},
            {"gameAnalytics", GameAnalyticsSdk::Dump()},
            {"tenjin", TenjinSdk::DumpAll()}};
}

void ResetServiceSdks()
{
    FacebookSdk::Reset();
    AudienceNetworkSdk::Reset();
    GameAnalyticsSdk::Reset();
    TenjinSdk::Reset();
}

} // namespace engine
