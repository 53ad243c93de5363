#pragma once

namespace engine::net_detail {

/// The request's time limit in whole milliseconds, at least 1.
long TimeoutMs(double seconds);

} // namespace engine::net_detail
