#pragma once

#include "engine/tasks/Task.h"

namespace QV::ATT {

/// The App Tracking Transparency prompt of the platform.
class IAtt {
public:
    virtual ~IAtt() = default;
    /// Shows the prompt; completes with whether tracking was authorised.
    virtual engine::Task<bool> ShowAtt() = 0;
};

} // namespace QV::ATT
