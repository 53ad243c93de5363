#pragma once

#include "engine/scene/Component.h"

namespace QV::ATT::Example {

/// Shows how to read the ATT status: logs it on its first frame.
class AttStatusCheckerExample : public engine::Component {
public:
    void OnFirstFrame() override;
};

} // namespace QV::ATT::Example
