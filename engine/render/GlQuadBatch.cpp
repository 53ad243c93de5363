#include "engine/render/GlQuadBatch.h"

#include "engine/render/GlFunctions.h"

#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GlCheck.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlTextureCache.h"
#include "engine/render/Texture.h"

namespace engine {

GlQuadBatch::GlQuadBatch(RenderStats& stats, GlTextureCache& textures) : _stats(stats), _textures(textures)
{
    glGenVertexArrays(1, &_vertexArray);
    glGenBuffers(3, _vertexBuffers);
    glGenBuffers(1, &_indexBuffer);
    glBindVertexArray(_vertexArray);
    const GLint sizes[3] = {3, 4, 2};
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffers[attribute]);
        glEnableVertexAttribArray(attribute);
        glVertexAttribPointer(attribute, sizes[attribute], GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GlCheck("creating the quad batch");
}

GlQuadBatch::~GlQuadBatch()
{
    glDeleteBuffers(1, &_indexBuffer);
    glDeleteBuffers(3, _vertexBuffers);
    glDeleteVertexArrays(1, &_vertexArray);
}

void GlQuadBatch::Add(const Texture* texture, const glm::vec3 corners[4], const glm::vec2 uvs[4], const glm::vec4& color)
{
    const std::size_t quad = _positions.size() / 4;
    if (_runs.empty() || _runs.back().texture != texture) {
        _runs.push_back({texture, quad, 0});
    }
    ++_runs.back().quadCount;
    for (int i = 0; i < 4; ++i) {
        _positions.push_back(corners[i]);
        _colors.push_back(color);
        _uvs.push_back(uvs[i]);
    }
}

void GlQuadBatch::EnsureIndices(std::size_t quads)
{
    if (quads <= _indexQuads) {
        return;
    }
    std::size_t capacity = _indexQuads == 0 ? 256 : _indexQuads;
    while (capacity < quads) {
        capacity *= 2;
    }
    std::vector<GLuint> indices;
    indices.reserve(capacity * 6);
    for (GLuint q = 0; q < capacity; ++q) {
        const GLuint base = q * 4;
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // The element buffer is part of the vertex array's state.
    glBindVertexArray(_vertexArray);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);
    _indexQuads = capacity;
}

void GlQuadBatch::Flush(GlProgram& program, const glm::mat4& matrix)
{
    if (_positions.empty()) {
        _runs.clear();
        return;
    }
    EnsureIndices(_positions.size() / 4);
    glBindVertexArray(_vertexArray);
    const auto upload = [this](unsigned buffer, const void* data, std::size_t bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
        _stats.quadBytesUploaded += bytes;
    };
    upload(_vertexBuffers[0], _positions.data(), _positions.size() * sizeof(glm::vec3));
    upload(_vertexBuffers[1], _colors.data(), _colors.size() * sizeof(glm::vec4));
    upload(_vertexBuffers[2], _uvs.data(), _uvs.size() * sizeof(glm::vec2));
    program.Use();
    glUniformMatrix4fv(program.Uniform("uModelViewProjection"), 1, GL_FALSE, glm::value_ptr(matrix));
    glUniform1i(program.Uniform("uPassData"), 1);
    glUniform1i(program.Uniform("uTexture"), 0);
    for (const Run& run : _runs) {
        _textures.Bind(run.texture);
        glBindVertexArray(_vertexArray);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(run.firstQuad * 6 * sizeof(GLuint)));
        ++_stats.drawCalls;
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GlCheck("drawing quads");
    Clear();
}

} // namespace engine
