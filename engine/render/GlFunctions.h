#pragma once

// The OpenGL ES 3 calls the renderer makes. On the desktop they go through pointers the SDL
// platform fills once its context is current (LoadGlFunctions), so a program that never opens a
// window or an offscreen surface (a headless run, the tests without graphics) never loads the GL
// library; in a page they are the browser's WebGL calls, as declared. Include this instead of the
// GL headers: what it declares stands in for their names.

#include <GLES3/gl3.h>

#ifndef __EMSCRIPTEN__
#include <string>

/// Every GL function the engine calls (a call to one left out fails to link).
#define PELORIN_GL_FUNCTIONS(X) \
    X(glActiveTexture) \
    X(glAttachShader) \
    X(glBindBuffer) \
    X(glBindFramebuffer) \
    X(glBindRenderbuffer) \
    X(glBindTexture) \
    X(glBindVertexArray) \
    X(glBlendFuncSeparate) \
    X(glBlitFramebuffer) \
    X(glBufferData) \
    X(glBufferSubData) \
    X(glCheckFramebufferStatus) \
    X(glClear) \
    X(glClearColor) \
    X(glClientWaitSync) \
    X(glCompileShader) \
    X(glCopyBufferSubData) \
    X(glCreateProgram) \
    X(glCreateShader) \
    X(glCullFace) \
    X(glDeleteBuffers) \
    X(glDeleteFramebuffers) \
    X(glDeleteProgram) \
    X(glDeleteRenderbuffers) \
    X(glDeleteShader) \
    X(glDeleteSync) \
    X(glDeleteTextures) \
    X(glDeleteVertexArrays) \
    X(glDepthFunc) \
    X(glDepthMask) \
    X(glDisable) \
    X(glDisableVertexAttribArray) \
    X(glDrawElements) \
    X(glEnable) \
    X(glEnableVertexAttribArray) \
    X(glFenceSync) \
    X(glFlush) \
    X(glFramebufferRenderbuffer) \
    X(glFramebufferTexture2D) \
    X(glFrontFace) \
    X(glGenBuffers) \
    X(glGenFramebuffers) \
    X(glGenRenderbuffers) \
    X(glGenTextures) \
    X(glGenVertexArrays) \
    X(glGetError) \
    X(glGetIntegerv) \
    X(glGetProgramBinary) \
    X(glGetProgramInfoLog) \
    X(glGetProgramiv) \
    X(glGetShaderInfoLog) \
    X(glGetShaderiv) \
    X(glGetString) \
    X(glGetUniformLocation) \
    X(glLinkProgram) \
    X(glPixelStorei) \
    X(glProgramBinary) \
    X(glProgramParameteri) \
    X(glReadPixels) \
    X(glReleaseShaderCompiler) \
    X(glRenderbufferStorage) \
    X(glShaderSource) \
    X(glTexImage2D) \
    X(glTexParameteri) \
    X(glUniform1i) \
    X(glUniform3f) \
    X(glUniform4f) \
    X(glUniformMatrix3fv) \
    X(glUniformMatrix4fv) \
    X(glUseProgram) \
    X(glVertexAttrib2f) \
    X(glVertexAttrib4f) \
    X(glVertexAttribPointer) \
    X(glViewport)

namespace engine::gl {
#define PELORIN_GL_POINTER(name) extern decltype(&::name) name;
PELORIN_GL_FUNCTIONS(PELORIN_GL_POINTER)
#undef PELORIN_GL_POINTER
} // namespace engine::gl

namespace engine {
/// Fills the pointers from `lookup` (SDL_GL_GetProcAddress with a current context). False, with
/// `missing` naming the first function it lacks, when one is not there; the pointers found stay.
bool LoadGlFunctions(void* (*lookup)(const char*), std::string* missing = nullptr);
} // namespace engine

#ifndef PELORIN_GL_DEFINING_POINTERS
// The GL names stand for the pointers (GlFunctions.cpp, which defines them, leaves them out).
#define glActiveTexture ::engine::gl::glActiveTexture
#define glAttachShader ::engine::gl::glAttachShader
#define glBindBuffer ::engine::gl::glBindBuffer
#define glBindFramebuffer ::engine::gl::glBindFramebuffer
#define glBindRenderbuffer ::engine::gl::glBindRenderbuffer
#define glBindTexture ::engine::gl::glBindTexture
#define glBindVertexArray ::engine::gl::glBindVertexArray
#define glBlendFuncSeparate ::engine::gl::glBlendFuncSeparate
#define glBlitFramebuffer ::engine::gl::glBlitFramebuffer
#define glBufferData ::engine::gl::glBufferData
#define glBufferSubData ::engine::gl::glBufferSubData
#define glCheckFramebufferStatus ::engine::gl::glCheckFramebufferStatus
#define glClear ::engine::gl::glClear
#define glClearColor ::engine::gl::glClearColor
#define glClientWaitSync ::engine::gl::glClientWaitSync
#define glCompileShader ::engine::gl::glCompileShader
#define glCopyBufferSubData ::engine::gl::glCopyBufferSubData
#define glCreateProgram ::engine::gl::glCreateProgram
#define glCreateShader ::engine::gl::glCreateShader
#define glCullFace ::engine::gl::glCullFace
#define glDeleteBuffers ::engine::gl::glDeleteBuffers
#define glDeleteFramebuffers ::engine::gl::glDeleteFramebuffers
#define glDeleteProgram ::engine::gl::glDeleteProgram
#define glDeleteRenderbuffers ::engine::gl::glDeleteRenderbuffers
#define glDeleteShader ::engine::gl::glDeleteShader
#define glDeleteSync ::engine::gl::glDeleteSync
#define glDeleteTextures ::engine::gl::glDeleteTextures
#define glDeleteVertexArrays ::engine::gl::glDeleteVertexArrays
#define glDepthFunc ::engine::gl::glDepthFunc
#define glDepthMask ::engine::gl::glDepthMask
#define glDisable ::engine::gl::glDisable
#define glDisableVertexAttribArray ::engine::gl::glDisableVertexAttribArray
#define glDrawElements ::engine::gl::glDrawElements
#define glEnable ::engine::gl::glEnable
#define glEnableVertexAttribArray ::engine::gl::glEnableVertexAttribArray
#define glFenceSync ::engine::gl::glFenceSync
#define glFlush ::engine::gl::glFlush
#define glFramebufferRenderbuffer ::engine::gl::glFramebufferRenderbuffer
#define glFramebufferTexture2D ::engine::gl::glFramebufferTexture2D
#define glFrontFace ::engine::gl::glFrontFace
#define glGenBuffers ::engine::gl::glGenBuffers
#define glGenFramebuffers ::engine::gl::glGenFramebuffers
#define glGenRenderbuffers ::engine::gl::glGenRenderbuffers
#define glGenTextures ::engine::gl::glGenTextures
#define glGenVertexArrays ::engine::gl::glGenVertexArrays
#define glGetError ::engine::gl::glGetError
#define glGetIntegerv ::engine::gl::glGetIntegerv
#define glGetProgramBinary ::engine::gl::glGetProgramBinary
#define glGetProgramInfoLog ::engine::gl::glGetProgramInfoLog
#define glGetProgramiv ::engine::gl::glGetProgramiv
#define glGetShaderInfoLog ::engine::gl::glGetShaderInfoLog
#define glGetShaderiv ::engine::gl::glGetShaderiv
#define glGetString ::engine::gl::glGetString
#define glGetUniformLocation ::engine::gl::glGetUniformLocation
#define glLinkProgram ::engine::gl::glLinkProgram
#define glPixelStorei ::engine::gl::glPixelStorei
#define glProgramBinary ::engine::gl::glProgramBinary
#define glProgramParameteri ::engine::gl::glProgramParameteri
#define glReadPixels ::engine::gl::glReadPixels
#define glReleaseShaderCompiler ::engine::gl::glReleaseShaderCompiler
#define glRenderbufferStorage ::engine::gl::glRenderbufferStorage
#define glShaderSource ::engine::gl::glShaderSource
#define glTexImage2D ::engine::gl::glTexImage2D
#define glTexParameteri ::engine::gl::glTexParameteri
#define glUniform1i ::engine::gl::glUniform1i
#define glUniform3f ::engine::gl::glUniform3f
#define glUniform4f ::engine::gl::glUniform4f
#define glUniformMatrix3fv ::engine::gl::glUniformMatrix3fv
#define glUniformMatrix4fv ::engine::gl::glUniformMatrix4fv
#define glUseProgram ::engine::gl::glUseProgram
#define glVertexAttrib2f ::engine::gl::glVertexAttrib2f
#define glVertexAttrib4f ::engine::gl::glVertexAttrib4f
#define glVertexAttribPointer ::engine::gl::glVertexAttribPointer
#define glViewport ::engine::gl::glViewport
#endif
#endif
