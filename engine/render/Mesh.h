#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/Bounds.h"
#include "engine/render/MeshChannel.h"

namespace engine {

/// The renderer's GPU copy of a mesh: a vertex array and one buffer per channel, with the
/// capacity of each buffer in elements. Owned and filled by the renderer; zero without one.
struct MeshGpuState {
    unsigned vertexArray = 0;
    /// Positions, normals, uvs, indices.
    unsigned buffers[4] = {0, 0, 0, 0};
    std::size_t capacity[4] = {0, 0, 0, 0};
    /// Elements of each channel present on the GPU.
    std::size_t uploaded[4] = {0, 0, 0, 0};
    /// Set once the renderer logged that the triangles are invalid; cleared when they are valid.
    bool invalidLogged = false;
};

/// A triangle mesh: vertex positions, triangles (three vertex indices each), uvs and normals.
/// Arrays can be replaced, appended to or edited element by element; each remembers the range
/// that changed, so the renderer uploads only that (a growing stroke costs the same per appended
/// point whatever the size of the mesh). Works headless; only drawing needs a renderer.
///
/// Triangle (a, b, c) faces the side of its normal (b - a) x (c - a): seen from that side its
/// corners run clockwise on screen. Normals and uvs are used only when they have one element per
/// vertex. A mesh whose triangles name a vertex that does not exist is never drawn.
class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : _name(std::move(name)) {}
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // --- vertices ------------------------------------------------------------------------------
    const std::vector<glm::vec3>& Vertices() const { return _vertices.Data(); }
    std::size_t VertexCount() const { return _vertices.Size(); }
    /// Replaces the positions (only elements that differ are marked for upload); bounds follow.
    void SetVertices(std::vector<glm::vec3> vertices);
    void AppendVertices(std::span<const glm::vec3> vertices);
    /// Sets one position; false (and nothing changes) out of range.
    bool SetVertex(std::size_t index, const glm::vec3& position);

    // --- triangles -----------------------------------------------------------------------------
    const std::vector<int>& Triangles() const { return _triangles.Data(); }
    void SetTriangles(std::vector<int> triangles);
    void AppendTriangles(std::span<const int> triangles);

    // --- uvs and normals -----------------------------------------------------------------------
    const std::vector<glm::vec2>& Uv() const { return _uv.Data(); }
    void SetUv(std::vector<glm::vec2> uv);
    void AppendUv(std::span<const glm::vec2> uv);
    const std::vector<glm::vec3>& Normals() const { return _normals.Data(); }
    void SetNormals(std::vector<glm::vec3> normals);
    void AppendNormals(std::span<const glm::vec3> normals);

    /// Empties every array.
    void Clear();

    /// For each vertex, the normalised sum of the face normals (b - a) x (c - a) of the triangles
    /// that use that vertex index (no welding by position). Vertices used by no triangle, or whose
    /// face normals cancel out, get (0, 0, 0). Triangles naming missing vertices are skipped.
    void RecalculateNormals();
    /// Recomputes the bounds from the positions (they also follow every position change).
    void RecalculateBounds();
    /// The box around every position (a zero box at the origin for an empty mesh).
    const Bounds& GetBounds() const;
    void SetBounds(const Bounds& bounds);

    /// Whether the triangles can be drawn: a multiple of three indices, each naming an existing
    /// vertex. Incremental over appended triangles. On failure `why` says what is wrong.
    bool TrianglesValid(std::string* why = nullptr) const;

    /// Grows with every change to any array.
    std::uint64_t Version() const { return _version; }

    // --- for the renderer ----------------------------------------------------------------------
    MeshChannel<glm::vec3>& PositionChannel() { return _vertices; }
    MeshChannel<glm::vec3>& NormalChannel() { return _normals; }
    MeshChannel<glm::vec2>& UvChannel() { return _uv; }
    MeshChannel<int>& IndexChannel() { return _triangles; }
    MeshGpuState& Gpu() const { return _gpu; }
    /// Called when a mesh with a GPU copy is destroyed (the renderer frees the GPU objects).
    static void SetReleaseHook(void (*hook)(const MeshGpuState& state));

    /// A new mesh, shared (meshes are held by filters and colliders through shared pointers).
    static std::shared_ptr<Mesh> Create(std::string name = {}) { return std::make_shared<Mesh>(std::move(name)); }

private:
    /// Positions changed from index `first` on; `oldSize` is the count before the change.
    void VerticesChanged(std::size_t first, std::size_t oldSize);
    /// Indices changed from index `first` on.
    void TrianglesChanged(std::size_t first);

    std::string _name;
    MeshChannel<glm::vec3> _vertices;
    MeshChannel<glm::vec3> _normals;
    MeshChannel<glm::vec2> _uv;
    MeshChannel<int> _triangles;
    std::uint64_t _version = 0;

    mutable Bounds _bounds;
    mutable bool _boundsStale = false;

    // Running minimum and maximum index over the first _indexStatsCount indices.
    mutable int _minIndex = 0;
    mutable int _maxIndex = -1;
    mutable std::size_t _indexStatsCount = 0;

    mutable MeshGpuState _gpu;
};

} // namespace engine
