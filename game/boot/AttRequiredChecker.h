#pragma once

namespace QV::ATT {

/// Whether the platform asks for the ATT prompt before tracking: never on this build.
class AttRequiredChecker {
public:
    static bool AttRequired() { return false; }
};

} // namespace QV::ATT
