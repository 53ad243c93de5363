#pragma once

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/RenderStats.h"

namespace engine {

class GlProgram;
class GlTextureCache;
class Texture;

/// Collects coloured, textured quads (sprites, the 2D overlay) and draws them in order with one
/// draw call per run of quads that share a texture. Needs a current context.
class GlQuadBatch {
public:
    GlQuadBatch(RenderStats& stats, GlTextureCache& textures);
    ~GlQuadBatch();
    GlQuadBatch(const GlQuadBatch&) = delete;
    GlQuadBatch& operator=(const GlQuadBatch&) = delete;

    /// Adds a quad; corners in order around it (bottom left, bottom right, top right, top left).
    void Add(const Texture* texture, const glm::vec3 corners[4], const glm::vec2 uvs[4], const glm::vec4& color);
    bool Empty() const { return _positions.empty(); }
    /// Draws what was added with `matrix` (the program must be a quad program) and empties it.
    void Flush(GlProgram& program, const glm::mat4& matrix);
    /// Drops what was added without drawing it.
    void Clear()
    {
        _positions.clear();
        _colors.clear();
        _uvs.clear();
        _runs.clear();
    }

private:
    struct Run {
        const Texture* texture;
        std::size_t firstQuad;
        std::size_t quadCount;
    };
    void EnsureIndices(std::size_t quads);

    RenderStats& _stats;
    GlTextureCache& _textures;
    // The vertices, a buffer each, laid out as a mesh's (position, colour in the normal's slot,
    // uv) so that quads and meshes share one vertex routine in the driver.
    std::vector<glm::vec3> _positions;
    std::vector<glm::vec4> _colors;
    std::vector<glm::vec2> _uvs;
    std::vector<Run> _runs;
    unsigned _vertexArray = 0;
    unsigned _vertexBuffers[3] = {0, 0, 0};
    unsigned _indexBuffer = 0;
    std::size_t _indexQuads = 0;
};

} // namespace engine
