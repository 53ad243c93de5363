#pragma once

#include <utility>

#include "engine/loop/CallbackList.h"
#include "engine/rx/Disposable.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

/// Adds `callback` to the callback list of `source` that `list` names (an accessor such as
/// &Button::OnClick) for as long as `owner` lives: when `owner` goes away (after its OnDestroy) the
/// callback is taken off the list, so it never runs on a destroyed owner and a long-lived source
/// keeps no dead entries. A source that goes first takes its list, and the callback, with it.
/// The callback may therefore use `owner` (and anything `owner` outlives) without a handle check.
/// Returns the subscription; disposing it takes the callback off at once.
template <class Source, class... Args, class Callback>
rx::Disposable ListenUntilDestroyed(Component& owner, Source& source, CallbackList<Args...>& (Source::*list)(),
                                    Callback callback)
{
    const Handle<Source> target(source);
    const int id = (source.*list)().Add(std::move(callback));
    return rx::Disposable::Create([target, list, id] {
               if (Source* live = target.Get()) {
                   (live->*list)().Remove(id);
               }
           })
        .AddTo(owner);
}

} // namespace engine
