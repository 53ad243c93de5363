#include "engine/tween/TweenRunner.h"

namespace engine {

void TweenRunner::Update() {}

} // namespace engine
