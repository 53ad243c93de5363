/*
 * Decides whether a press belongs to the game or to the UI, by hit-testing the UI at the pointer
 * on the press frame.
 */
#include "game/input/InputUtil.h"

#include <vector>

#include "engine/loop/Engine.h"
#include "engine/ui/UiSystem.h"

namespace CommonInput {

bool InputUtil::HasUserInputWithoutTouchingUI()
{
    const engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine || !engine->Pointer().pressed) {
        return false;
    }
    return !UiExistsAtTouchPosition();
}

bool InputUtil::UiExistsAtTouchPosition()
{
    const engine::Engine* engine = engine::Engine::TryCurrent();
    const engine::UiSystem* ui = engine::UiSystem::Current();
    // A missing UI system counts as no hit, so the caller still accepts the press.
    if (!engine || !ui) {
        return false;
    }
    const glm::vec2 position = engine->Pointer().position;
    const std::vector<engine::UiHit> results = ui->RaycastAll({position.x, position.y});
    return !results.empty();
}

} // namespace CommonInput
