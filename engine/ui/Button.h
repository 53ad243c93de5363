#pragma once

#include "engine/loop/CallbackList.h"
#include "engine/ui/Selectable.h"

namespace engine {

/// A push button: its OnClick callbacks run on each click (press and release on the button while
/// it is interactable, or a scripted click).
class Button : public Selectable {
public:
    CallbackList<>& OnClick() { return _onClick; }
    void OnClicked() override { _onClick.Invoke(); }

private:
    CallbackList<> _onClick;
};

} // namespace engine
