#pragma once

#include "game/boot/IAtt.h"

namespace QV::ATT {

/// The prompt of a platform without ATT (this Android-style build): completes at once with false.
class EmptyAtt : public IAtt {
public:
    engine::Task<bool> ShowAtt() override { co_return false; }
};

} // namespace QV::ATT
