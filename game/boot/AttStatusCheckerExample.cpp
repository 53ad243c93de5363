/*
 * Logs the ATT approval once; AttApproved() returns a constant false, so the second message is
 * written.
 */
#include "game/boot/AttStatusCheckerExample.h"

#include "engine/platform/Log.h"
#include "game/boot/AttStatusChecker.h"

namespace QV::ATT::Example {

void AttStatusCheckerExample::OnFirstFrame()
{
    engine::Log::Info(AttStatusChecker::AttApproved() ? "#QVL ATT許諾してるよ" : "#QVL ATT許諾してないよ");
}

} // namespace QV::ATT::Example
