#pragma once

namespace engine {

/// Debug builds: logs every pending GL error with what was being done ("uploading mesh
/// \"Stroke\" positions"), and returns whether there was one. Release builds: does nothing.
bool GlCheck(const char* what);

} // namespace engine
