/*
 * Keeps an in-process record of the calls made for each API key: the setters change a field and
 * note the call in the instance's log, and Connect() only raises a counter. GetInstance() finds or
 * makes the entry in one static list that InstanceCount(), DumpAll() and Reset() also work on. A
 * malformed key still gets a working instance, marked as not valid.
 */
#include "engine/platform/TenjinSdk.h"

#include <cctype>
#include <map>

#include "engine/platform/Log.h"

namespace engine {
namespace {

/// Instances by key, in the order they were made.
std::vector<std::pair<std::string, std::unique_ptr<TenjinSdk>>>& Instances()
{
    // Holding the instances by pointer keeps references from GetInstance() good when the vector
    // grows and moves its elements.
    static std::vector<std::pair<std::string, std::unique_ptr<TenjinSdk>>> instances;
    return instances;
}

// The casts matter: a negative char passed to isupper or isdigit is undefined behaviour.
bool IsWellFormedKey(const std::string& key)
{
    if (key.size() != 32) {
        return false;
    }
    for (char c : key) {
        if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

const char* StoreName(TenjinSdk::AppStoreType type)
{
    switch (type) {
    case TenjinSdk::AppStoreType::Unspecified: return "unspecified";
    case TenjinSdk::AppStoreType::GooglePlay: return "Google Play";
    case TenjinSdk::AppStoreType::Amazon: return "Amazon";
    case TenjinSdk::AppStoreType::Other: return "other";
    }
    // Reached only by a number cast to the enum that matches no enumerator.
    return "unknown";
}

} // namespace

TenjinSdk& TenjinSdk::GetInstance(const std::string& apiKey)
{
    auto& instances = Instances();
    // Malformed keys are found here too, so the message below appears once per distinct key.
    for (auto& [key, instance] : instances) {
        if (key == apiKey) {
            return *instance;
        }
    }
    const bool valid = IsWellFormedKey(apiKey);
    if (!valid) {
        // Every developer build without a key says so; players never see it unless asked for.
        Log::Debug("Tenjin: the API key of this build is not 32 upper-case letters and digits "
                     "(set PELORIN_TENJIN_API_KEY when configuring the build); attribution is not reported");
    }
    instances.emplace_back(apiKey, std::make_unique<TenjinSdk>(valid));
    instances.back().second->_calls.Record("instance made");
    return *instances.back().second;
}

std::size_t TenjinSdk::InstanceCount() { return Instances().size(); }

void TenjinSdk::OptIn()
{
    _optedIn = true;
    _calls.Record("opt in");
}

void TenjinSdk::OptOut()
{
    _optedIn = false;
    _calls.Record("opt out");
}

void TenjinSdk::SetAppStoreType(AppStoreType type)
{
    _storeType = type;
    _calls.Record(std::string("app store type ") + StoreName(type) + " (" + std::to_string(static_cast<int>(type)) + ")");
}

void TenjinSdk::Connect()
{
    ++_connectCount;
    _calls.Record("connect");
}

void TenjinSdk::SubscribeAppLovinImpressions()
{
    _appLovinSubscribed = true;
    _calls.Record("subscribed to AppLovin ad impressions");
}

nlohmann::json TenjinSdk::Dump() const
{
    // A null "optedIn" means neither OptIn() nor OptOut() was called, which differs from false.
    return {{"validKey", _validKey},
            {"optedIn", _optedIn ? nlohmann::json(*_optedIn) : nlohmann::json(nullptr)},
            {"appStoreType", static_cast<int>(_storeType)},
            {"connectCount", _connectCount},
            {"appLovinImpressions", _appLovinSubscribed},
            {"calls", _calls.Dump()}};
}

nlohmann::json TenjinSdk::DumpAll()
{
    // The keys stay out of the dump: they are the build's secrets.
    nlohmann::json all = nlohmann::json::array();
    for (const auto& entry : Instances()) {
        all.push_back(entry.second->Dump());
    }
    return all;
}

// Destroys the instances, so references obtained earlier dangle; the next GetInstance() starts
// again with zero counts.
void TenjinSdk::Reset() { Instances().clear(); }

} // namespace engine
