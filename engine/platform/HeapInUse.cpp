#include "engine/platform/HeapInUse.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define PELORIN_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELORIN_HEAP_ASAN 1
#endif
#endif
#if PELORIN_HEAP_ASAN
// The sanitizer runtime's own figure (sanitizer/allocator_interface.h, which GCC does not ship).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace engine {

std::size_t HeapInUse()
{
#if PELORIN_HEAP_ASAN
    // glibc's figures stay still under ASan: its allocator takes every malloc.
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__EMSCRIPTEN__)
    // The browser build's allocator (dlmalloc) has only the older call.
    const struct mallinfo info = mallinfo();
    return static_cast<std::size_t>(info.uordblks);
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace engine
