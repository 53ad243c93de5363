// The pointers are defined here under their own names, not the header's renaming ones.
#define PELORIN_GL_DEFINING_POINTERS
#include "engine/render/GlFunctions.h"

#ifndef __EMSCRIPTEN__

namespace engine {
namespace gl {
#define PELORIN_GL_DEFINE(name) decltype(&::name) name = nullptr;
PELORIN_GL_FUNCTIONS(PELORIN_GL_DEFINE)
#undef PELORIN_GL_DEFINE
} // namespace gl

bool LoadGlFunctions(void* (*lookup)(const char*), std::string* missing)
{
    bool all = true;
#define PELORIN_GL_LOAD(name)                                                    \
    gl::name = reinterpret_cast<decltype(gl::name)>(lookup(#name));              \
    if (!gl::name && all) {                                                      \
        all = false;                                                             \
        if (missing) {                                                           \
            *missing = #name;                                                    \
        }                                                                        \
    }
    PELORIN_GL_FUNCTIONS(PELORIN_GL_LOAD)
#undef PELORIN_GL_LOAD
    return all;
}

} // namespace engine

#endif
