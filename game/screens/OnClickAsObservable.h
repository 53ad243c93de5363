#pragma once

#include "engine/rx/Observable.h"
#include "engine/rx/Unit.h"

namespace engine {
class Button;
}

namespace Util {

/// The button's clicks as a stream. Each subscription adds one click callback and removes it when
/// disposed; a button that is gone delivers nothing more.
engine::rx::Observable<engine::rx::Unit> OnClickAsObservable(engine::Button& button);

} // namespace Util
