#pragma once

#include <string>

namespace engine::net_detail {

/// The request's time limit in whole milliseconds, at least 1.
long TimeoutMs(double seconds);

/// Whether `url` is an https address (the scheme in any case, with something after it).
bool IsHttpsUrl(const std::string& url);

} // namespace engine::net_detail
