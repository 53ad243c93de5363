#include "engine/render/GlFunctions.h"

#ifndef __EMSCRIPTEN__

// The header's macros would rename what is defined here.
#undef glActiveTexture
#undef glAttachShader
#undef glBindBuffer
#undef glBindFramebuffer
#undef glBindRenderbuffer
#undef glBindTexture
#undef glBindVertexArray
#undef glBlendFuncSeparate
#undef glBlitFramebuffer
#undef glBufferData
#undef glBufferSubData
#undef glCheckFramebufferStatus
#undef glClear
#undef glClearColor
#undef glClientWaitSync
#undef glCompileShader
#undef glCopyBufferSubData
#undef glCreateProgram
#undef glCreateShader
#undef glCullFace
#undef glDeleteBuffers
#undef glDeleteFramebuffers
#undef glDeleteProgram
#undef glDeleteRenderbuffers
#undef glDeleteShader
#undef glDeleteSync
#undef glDeleteTextures
#undef glDeleteVertexArrays
#undef glDepthFunc
#undef glDepthMask
#undef glDisable
#undef glDisableVertexAttribArray
#undef glDrawElements
#undef glEnable
#undef glEnableVertexAttribArray
#undef glFenceSync
#undef glFlush
#undef glFramebufferRenderbuffer
#undef glFramebufferTexture2D
#undef glFrontFace
#undef glGenBuffers
#undef glGenFramebuffers
#undef glGenRenderbuffers
#undef glGenTextures
#undef glGenVertexArrays
#undef glGetError
#undef glGetIntegerv
#undef glGetProgramBinary
#undef glGetProgramInfoLog
#undef glGetProgramiv
#undef glGetShaderInfoLog
#undef glGetShaderiv
#undef glGetString
#undef glGetUniformLocation
#undef glLinkProgram
#undef glPixelStorei
#undef glProgramBinary
#undef glProgramParameteri
#undef glReadPixels
#undef glReleaseShaderCompiler
#undef glRenderbufferStorage
#undef glShaderSource
#undef glTexImage2D
#undef glTexParameteri
#undef glUniform1i
#undef glUniform3f
#undef glUniform4f
#undef glUniformMatrix3fv
#undef glUniformMatrix4fv
#undef glUseProgram
#undef glVertexAttrib2f
#undef glVertexAttrib4f
#undef glVertexAttribPointer
#undef glViewport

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
