#pragma once

#include <string>
#include <unordered_map>

namespace engine {

/// A linked GLSL ES program with its uniform locations looked up once. Needs a current context.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Compiles and links; on failure returns false with the compiler's log in `error`.
    [[nodiscard]] bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);
    unsigned Id() const { return _program; }
    /// The uniform's location (-1 if the program has none of that name).
    int Uniform(const char* name);
    void Use() const;

private:
    std::string _name;
    unsigned _program = 0;
    std::unordered_map<std::string, int> _uniforms;
};

} // namespace engine
