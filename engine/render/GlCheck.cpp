#include "engine/render/GlCheck.h"

#include "engine/render/GlFunctions.h"

#include <string>

#include "engine/platform/Log.h"

namespace engine {
#ifndef NDEBUG
namespace {
const char* ErrorName(GLenum error)
{
    switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "unknown GL error";
    }
}
} // namespace
#endif

bool GlCheck(const char* what)
{
#ifdef NDEBUG
    (void)what;
    return false;
#else
    bool any = false;
    // A lost context reports errors forever; stop after a few.
    for (int i = 0; i < 8; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) {
            break;
        }
        any = true;
        Log::Error(std::string("GL error ") + ErrorName(error) + " while " + what);
    }
    return any;
#endif
}

bool GlCheck(const char* what, std::string_view name)
{
#ifdef NDEBUG
    (void)what;
    (void)name;
    return false;
#else
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) {
        return false;
    }
    const std::string described = std::string(what) + " \"" + std::string(name) + "\"";
    Log::Error(std::string("GL error ") + ErrorName(error) + " while " + described);
    GlCheck(described.c_str()); // the errors still pending
    return true;
#endif
}

} // namespace engine
