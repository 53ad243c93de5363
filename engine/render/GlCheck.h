#pragma once

#include <string_view>

namespace engine {

/// Debug builds: logs every pending GL error with what was being done ("uploading mesh
/// \"Stroke\" positions"), and returns whether there was one. Release builds: does nothing.
bool GlCheck(const char* what);
/// The same for what was being done to something named: the message ("drawing mesh \"Stroke\"")
/// is only put together when there is an error, as this runs for every draw.
bool GlCheck(const char* what, std::string_view name);

} // namespace engine
