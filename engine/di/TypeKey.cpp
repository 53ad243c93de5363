/*
 * Turns a mangled type name into readable text through the C++ ABI library.
 */
#include "engine/di/TypeKey.h"

#include <cstdlib>
#include <cxxabi.h>

namespace engine {

std::string DemangleTypeName(const char* mangled)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status != 0 || readable == nullptr) {
        return mangled;
    }
    // Copied before the free, because the demangler allocates its result with malloc.
    std::string name(readable);
    std::free(readable);
    return name;
}

} // namespace engine
