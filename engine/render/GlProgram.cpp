#include "engine/render/GlProgram.h"

#include "engine/render/GlFunctions.h"

#include <vector>

#include "engine/platform/Log.h"
#include "engine/render/GlProgramCache.h"

namespace engine {
namespace {
std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return text.data();
}

std::string ProgramLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return text.data();
}

GLuint Compile(GLenum kind, const char* source, std::string& error)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = (kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + ShaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

GlProgram::~GlProgram()
{
    if (_program != 0) {
        glDeleteProgram(_program);
    }
}

bool GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error,
                      GlProgramCache* cache)
{
    _name = name;
    _fromCache = false;
    if (_program != 0) {
        glDeleteProgram(_program);
        _program = 0;
    }
    _uniforms.clear();
    std::string key;
    if (cache) {
        key = cache->Key(vertexSource, fragmentSource);
        if (const auto binary = cache->Load(key)) {
            _program = glCreateProgram();
            glProgramBinary(_program, binary->format, binary->bytes.data(), static_cast<GLsizei>(binary->bytes.size()));
            GLint ok = GL_FALSE;
            glGetProgramiv(_program, GL_LINK_STATUS, &ok);
            if (ok == GL_TRUE) {
                _fromCache = true;
                return true;
            }
            // Another driver's, or one this driver no longer takes: built again below.
            Log::Info("shader cache: stored " + _name + " refused by the driver; built from source");
            glDeleteProgram(_program);
            _program = 0;
            while (glGetError() != GL_NO_ERROR) {
            }
        }
    }
    std::string why;
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, why);
    if (vertex == 0) {
        error = _name + " " + why;
        return false;
    }
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, why);
    if (fragment == 0) {
        glDeleteShader(vertex);
        error = _name + " " + why;
        return false;
    }
    _program = glCreateProgram();
    glAttachShader(_program, vertex);
    glAttachShader(_program, fragment);
    if (cache) {
        glProgramParameteri(_program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    }
    glLinkProgram(_program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = _name + " link: " + ProgramLog(_program);
        glDeleteProgram(_program);
        _program = 0;
        return false;
    }
    if (cache) {
        GLint length = 0;
        glGetProgramiv(_program, GL_PROGRAM_BINARY_LENGTH, &length);
        if (length > 0) {
            GlProgramCache::Binary binary;
            binary.bytes.resize(static_cast<std::size_t>(length));
            GLenum format = 0;
            GLsizei written = 0;
            glGetProgramBinary(_program, length, &written, &format, binary.bytes.data());
            if (written > 0) {
                binary.bytes.resize(static_cast<std::size_t>(written));
                binary.format = format;
                cache->Save(key, binary);
            }
        }
    }
    return true;
}

int GlProgram::Uniform(const char* name)
{
    auto found = _uniforms.find(name);
    if (found != _uniforms.end()) {
        return found->second;
    }
    const int location = _program != 0 ? glGetUniformLocation(_program, name) : -1;
    _uniforms.emplace(name, location);
    return location;
}

void GlProgram::Use() const { glUseProgram(_program); }

} // namespace engine
