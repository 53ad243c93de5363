#pragma once

#include <string>

namespace engine {

/// Gives each of this process's threads named `prefix` + a number (llvmpipe's rasterizer threads
/// are "llvmpipe-0", "llvmpipe-1", ...) a core of its own from the cores the process may run on:
/// thread N gets the N-th of them. Left to the scheduler, both rasterizer threads of a two-core
/// run were often put on one core for a frame, which then took twice as long (a 60 Hz frame's
/// 16.7 ms missed by some 10 ms several times a second). Nothing is changed when there are more
/// such threads than cores (they would have to share anyway), or on systems without per-thread
/// affinity. Returns how many threads were given a core.
int PinDriverThreads(const std::string& prefix);

} // namespace engine
