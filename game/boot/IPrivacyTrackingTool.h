#pragma once

#include "engine/tasks/Task.h"

namespace QV::PTT {

/// One tracking service (analytics, attribution) that follows the player's consent.
class IPrivacyTrackingTool {
public:
    virtual ~IPrivacyTrackingTool() = default;
    /// Starts the service opted in or out.
    virtual engine::Task<void> Init(bool isOptIn) = 0;
    /// Switches the running service to opted in.
    virtual void OptIn() = 0;
    /// Switches the running service to opted out.
    virtual void OptOut() = 0;
};

} // namespace QV::PTT
