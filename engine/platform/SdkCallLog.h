#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

/// What one outside service's stand-in was told, in order: each call is kept, logged as an info
/// line "<service>: <call>" and written into the dump.
class SdkCallLog {
public:
    explicit SdkCallLog(std::string service) : _service(std::move(service)) {}

    void Record(std::string call);
    const std::vector<std::string>& Calls() const { return _calls; }
    void Clear() { _calls.clear(); }
    nlohmann::json Dump() const { return _calls; }

private:
    std::string _service;
    std::vector<std::string> _calls;
};

/// The state of every service stand-in (Facebook, Audience Network, GameAnalytics, Tenjin), for
/// the dump.
nlohmann::json DumpServiceSdks();
/// Back to a fresh process: every stand-in uninitialised with nothing recorded (tests).
void ResetServiceSdks();

} // namespace engine
