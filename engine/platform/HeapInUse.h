#pragma once

#include <cstddef>

namespace engine {

/// Bytes of heap the process has in use now (handed out and not yet freed), from the allocator it
/// runs on: glibc's arenas and its separately mapped large blocks, or the sanitizer's allocator
/// in an AddressSanitizer build. For leak checks that compare two moments of one run; the figure
/// includes what the system's libraries (the GL driver among them) allocate.
std::size_t HeapInUse();

} // namespace engine
