/*
 * Edits the mesh arrays and keeps two derived results in step with them: the bounding box and the
 * lowest and highest triangle index. A setter hands its data to the channel, which records the
 * range to upload, then passes the first changed index to VerticesChanged or TrianglesChanged.
 * These keep, extend or drop the cached result, and GetBounds and TrianglesValid rebuild it when
 * next asked, writing mutable fields from const methods. An edit made straight on a channel skips
 * this step, so the caches and _version do not follow it.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace engine {
namespace {
void (*g_releaseHook)(const MeshGpuState&) = nullptr;

bool HasGpuObjects(const MeshGpuState& state)
{
    return state.vertexArray != 0 || std::any_of(std::begin(state.buffers), std::end(state.buffers),
                                                 [](unsigned buffer) { return buffer != 0; });
}
} // namespace

Mesh::~Mesh()
{
    // The state is handed over by reference to a member of the dying mesh, so a hook that frees
    // later must copy it.
    if (HasGpuObjects(_gpu) && g_releaseHook) {
        g_releaseHook(_gpu);
    }
}

void Mesh::SetReleaseHook(void (*hook)(const MeshGpuState& state)) { g_releaseHook = hook; }

void Mesh::SetVertices(std::vector<glm::vec3> vertices)
{
    // Read before Assign, which overwrites the old count. If 100 positions become 120 with the
    // first 100 equal, Assign returns 100 and only the 20 new ones are added to the box.
    const std::size_t oldSize = _vertices.Size();
    const std::size_t first = _vertices.Assign(std::move(vertices));
    VerticesChanged(first, oldSize);
}

void Mesh::AppendVertices(std::span<const glm::vec3> vertices)
{
    const std::size_t oldSize = _vertices.Size();
    _vertices.Append(vertices);
    VerticesChanged(oldSize, oldSize);
}

bool Mesh::SetVertex(std::size_t index, const glm::vec3& position)
{
    const std::size_t oldSize = _vertices.Size();
    if (!_vertices.Set(index, position)) {
        return false;
    }
    VerticesChanged(index, oldSize);
    return true;
}

void Mesh::SetTriangles(std::vector<int> triangles) { TrianglesChanged(_triangles.Assign(std::move(triangles))); }

void Mesh::AppendTriangles(std::span<const int> triangles)
{
    const std::size_t first = _triangles.Size();
    _triangles.Append(triangles);
    TrianglesChanged(first);
}

void Mesh::SetUv(std::vector<glm::vec2> uv)
{
    _uv.Assign(std::move(uv));
    ++_version;
}

void Mesh::AppendUv(std::span<const glm::vec2> uv)
{
    _uv.Append(uv);
    ++_version;
}

void Mesh::SetNormals(std::vector<glm::vec3> normals)
{
    _normals.Assign(std::move(normals));
    ++_version;
}

void Mesh::AppendNormals(std::span<const glm::vec3> normals)
{
    _normals.Append(normals);
    ++_version;
}

void Mesh::Clear()
{
    _vertices.Clear();
    _normals.Clear();
    _uv.Clear();
    _triangles.Clear();
    _bounds = {};
    // An empty mesh has the default box, so nothing is stale; the next positions arrive with an
    // old size of 0 and force a full recompute.
    _boundsStale = false;
    _indexStatsCount = 0;
    _minIndex = 0;
    _maxIndex = -1;
    ++_version;
}

void Mesh::VerticesChanged(std::size_t first, std::size_t oldSize)
{
    ++_version;
    const auto& positions = _vertices.Data();
    // With no old positions the default box must not be grown, or it would keep the origin inside
    // it. Dropping trailing positions lands here too: going from 5 to 3 equal ones gives first 3,
    // below 5.
    if (_boundsStale || first < oldSize || oldSize == 0) {
        // An edit inside the old positions can shrink the box: recompute when next asked.
        _boundsStale = true;
        return;
    }
    // Appended positions only grow the box.
    for (std::size_t i = first; i < positions.size(); ++i) {
        _bounds.Encapsulate(positions[i]);
    }
}

void Mesh::TrianglesChanged(std::size_t first)
{
    ++_version;
    // A minimum or maximum cannot be undone for a replaced or removed index, so the scan starts
    // over. After 6 scanned indices, an append reports first 6 and keeps the statistics.
    if (first < _indexStatsCount || _triangles.Size() < _indexStatsCount) {
        _indexStatsCount = 0;
        _minIndex = 0;
        _maxIndex = -1;
    }
}

void Mesh::RecalculateBounds()
{
    const auto& positions = _vertices.Data();
    if (positions.empty()) {
        _bounds = {};
    } else {
        glm::vec3 min = positions.front();
        glm::vec3 max = positions.front();
        for (const glm::vec3& p : positions) {
            min = glm::min(min, p);
            max = glm::max(max, p);
        }
        _bounds = Bounds::FromMinMax(min, max);
    }
    _boundsStale = false;
}

const Bounds& Mesh::GetBounds() const
{
    if (_boundsStale) {
        // The cast is sound because RecalculateBounds writes only _bounds and _boundsStale, both
        // mutable.
        const_cast<Mesh*>(this)->RecalculateBounds();
    }
    return _bounds;
}

void Mesh::SetBounds(const Bounds& bounds)
{
    // A box set by hand lasts until an edit among the existing positions or a call to
    // RecalculateBounds; appended positions extend it.
    _bounds = bounds;
    _boundsStale = false;
}

void Mesh::RecalculateNormals()
{
    const auto& positions = _vertices.Data();
    const auto& indices = _triangles.Data();
    std::vector<glm::vec3> normals(positions.size(), glm::vec3(0.0f));
    const std::size_t count = positions.size();
    // An incomplete last triple is left out: with 8 indices, t takes 0 and 3.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int ia = indices[t];
        const int ib = indices[t + 1];
        const int ic = indices[t + 2];
        if (ia < 0 || ib < 0 || ic < 0 || static_cast<std::size_t>(ia) >= count ||
            static_cast<std::size_t>(ib) >= count || static_cast<std::size_t>(ic) >= count) {
            continue;
        }
        const glm::vec3& a = positions[static_cast<std::size_t>(ia)];
        const glm::vec3& b = positions[static_cast<std::size_t>(ib)];
        const glm::vec3& c = positions[static_cast<std::size_t>(ic)];
        // Left unnormalised on purpose of the sum: its length is twice the triangle's area, so
        // larger triangles weigh more in a shared vertex's normal.
        const glm::vec3 face = glm::cross(b - a, c - a);
        normals[static_cast<std::size_t>(ia)] += face;
        normals[static_cast<std::size_t>(ib)] += face;
        normals[static_cast<std::size_t>(ic)] += face;
    }
    for (glm::vec3& n : normals) {
        const float length = glm::length(n);
        // The finite test also turns a sum that overflowed into a zero normal.
        n = length > 0.0f && std::isfinite(length) ? n / length : glm::vec3(0.0f);
    }
    SetNormals(std::move(normals));
}

bool Mesh::TrianglesValid(std::string* why) const
{
    const auto& indices = _triangles.Data();
    if (indices.size() % 3 != 0) {
        if (why) {
            *why = std::to_string(indices.size()) + " triangle indices are not a multiple of 3";
        }
        return false;
    }
    // A count of 0 means no index has been scanned, so the start values are chosen for the first
    // index to replace both.
    if (_indexStatsCount == 0) {
        _minIndex = std::numeric_limits<int>::max();
        _maxIndex = -1;
    }
    for (std::size_t i = _indexStatsCount; i < indices.size(); ++i) {
        _minIndex = std::min(_minIndex, indices[i]);
        _maxIndex = std::max(_maxIndex, indices[i]);
    }
    _indexStatsCount = indices.size();
    if (indices.empty()) {
        return true;
    }
    if (_minIndex < 0) {
        if (why) {
            *why = "a triangle names vertex " + std::to_string(_minIndex);
        }
        return false;
    }
    // The highest index is compared with the current vertex count on each call, so vertex edits
    // need not reset the statistics. The negative test above has to come first to make this cast
    // valid.
    if (static_cast<std::size_t>(_maxIndex) >= _vertices.Size()) {
        if (why) {
            *why = "a triangle names vertex " + std::to_string(_maxIndex) + " of " +
                   std::to_string(_vertices.Size());
        }
        return false;
    }
    return true;
}

} // namespace engine
