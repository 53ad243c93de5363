#pragma once

#include <string>
#include <unordered_map>

namespace engine {

class GlProgramCache;

/// A linked GLSL ES program with its uniform locations looked up once. Needs a current context.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Compiles and links; on failure returns false with the compiler's log in `error`. With a
    /// cache, a stored binary of the same sources is used instead when the driver takes it, and
    /// a program built from source is stored for the next start.
    [[nodiscard]] bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error,
                             GlProgramCache* cache = nullptr);
    /// Whether the last Build came from the cache.
    bool FromCache() const { return _fromCache; }
    unsigned Id() const { return _program; }
    /// The uniform's location (-1 if the program has none of that name).
    int Uniform(const char* name);
    void Use() const;

private:
    std::string _name;
    unsigned _program = 0;
    bool _fromCache = false;
    std::unordered_map<std::string, int> _uniforms;
};

} // namespace engine
