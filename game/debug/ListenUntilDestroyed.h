#pragma once

#include <utility>

#include "engine/loop/CallbackList.h"
#include "engine/rx/Disposable.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace Hacking {

/// Adds `callback` to one of `control`'s callback lists (`list` names its accessor, such as
/// &engine::Button::OnClick) and ties it to `owner`'s lifetime: it is removed when `owner` goes
/// away. A control that goes first takes its callbacks with it.
template <class Control, class... Args, class Callback>
void ListenUntilDestroyed(engine::Component& owner, Control& control,
                          engine::CallbackList<Args...>& (Control::*list)(), Callback callback)
{
    const engine::Handle<Control> target(control);
    const int id = (control.*list)().Add(std::move(callback));
    (void)engine::rx::Disposable::Create([target, list, id] {
        if (Control* live = target.Get()) {
            (live->*list)().Remove(id);
        }
    }).AddTo(owner);
}

} // namespace Hacking
