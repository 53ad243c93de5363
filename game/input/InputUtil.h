#pragma once

namespace CommonInput {

/// Pointer tests shared by input behaviours. Both read the current engine's pointer of this frame
/// and the current UI system.
class InputUtil {
public:
    InputUtil() = delete;

    /// True exactly when the primary pointer went down this frame and no UI element lies under
    /// it. The UI is only asked on a press frame. Without a running engine: false.
    static bool HasUserInputWithoutTouchingUI();

private:
    /// True when the UI hit test finds at least one element at the pointer's screen position.
    /// With no UI system there is no UI to touch: false.
    static bool UiExistsAtTouchPosition();
};

} // namespace CommonInput
