#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/scene/Component.h"

namespace QV::PTT {

/// Reads the launch URL's parameters at launch and on every resume: "optout=1" stores tracking
/// refused, any other value of "optout" stores it approved, and either marks the consent as
/// answered. It changes only the stored values; the services follow at the next launch. Its
/// object survives scene loads.
class UrlParameterHandler : public engine::Component {
public:
    static constexpr const char* OptoutKey = "optout";

    void OnCreate() override;
    /// On resume (not on pause): CheckUrlParameter(), with a failing bridge logged.
    void OnPause(bool paused) override;

    /// Reads the parameter text and applies "optout". A failure of the bridge reaches the caller.
    void CheckUrlParameter();

    /// The pairs of a parameter text: pieces split at "&", each split at "="; a piece of exactly
    /// two parts is a pair (taken as it stands), others are ignored; a later key wins.
    static std::map<std::string, std::string> ParsePairs(const std::string& text);
    /// What a parameter text says of tracking: true when its "optout" pair has the value "1"
    /// (refused), false for any other value (approved), nothing when it has no "optout" pair.
    static std::optional<bool> OptoutOf(const std::string& text);

    int CheckCount() const { return _checkCount; }
    void DumpState(nlohmann::json& out) const override;

private:
    int _checkCount = 0;
};

} // namespace QV::PTT
