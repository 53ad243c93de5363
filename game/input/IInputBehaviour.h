#pragma once

namespace PEL::Domain {

/// What the input dispatcher does with the pointer in one game phase: a single step, run once a
/// frame while the behaviour is installed.
class IInputBehaviour {
public:
    virtual ~IInputBehaviour() = default;

    /// Called once a frame by the dispatcher, in the every-frame stream. May write the phase; the
    /// dispatcher keeps this behaviour alive until the call returns even if the write replaces it.
    virtual void Update() = 0;
};

} // namespace PEL::Domain
