#pragma once

#include <stdexcept>
#include <string>

namespace engine {

/// Thrown into a task when a wait it is in observes a cancelled token. A task that ends with it
/// (uncaught) ends cancelled, not failed; a task awaiting a cancelled task gets it rethrown.
class OperationCancelledError : public std::runtime_error {
public:
    OperationCancelledError() : std::runtime_error("the operation was cancelled") {}
    explicit OperationCancelledError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace engine
