#pragma once

namespace engine {
class Transform;
}

namespace Util {

/// The result image's entrance: the scale jumps to 0, then bounces up to 1 over 0.5 s (OutBounce).
/// The tween is kept by nobody; it ends with the transform's object.
void PopIn(engine::Transform& image);

} // namespace Util
