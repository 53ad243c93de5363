#pragma once

#include <cstdint>

namespace QV::ATT {

/// The ATT authorisation of the platform: never approved on this build.
class AttStatusChecker {
public:
    enum class Status : std::int32_t {
        Unsupported = -1,
        NotDetermined = 0,
        Restricted = 1,
        Denied = 2,
        Authorized = 3,
    };

    static bool AttApproved() { return false; }
};

} // namespace QV::ATT
