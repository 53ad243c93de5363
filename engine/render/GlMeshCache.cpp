#include "engine/render/GlMeshCache.h"

#include "engine/render/GlFunctions.h"

#include <algorithm>
#include <type_traits>
#include <string>

#include <glm/glm.hpp>

#include "engine/platform/Log.h"
#include "engine/render/GlCheck.h"

namespace engine {
namespace {
enum Slot { kPositions = 0, kNormals = 1, kUvs = 2, kIndices = 3 };
constexpr std::size_t kMinCapacity = 64;
} // namespace

GlMeshCache::~GlMeshCache() { ReleaseAll(); }

template <class G, class T>
void GlMeshCache::Upload(Mesh& mesh, MeshChannel<T>& channel, int slot, unsigned target)
{
    MeshGpuState& gpu = mesh.Gpu();
    const std::size_t count = channel.Size();
    const std::size_t elementSize = sizeof(G);
    if (count > gpu.capacity[slot] || gpu.buffers[slot] == 0) {
        // Grow geometrically, so appending costs the same per element whatever the size; what was
        // uploaded and is still current moves on the GPU.
        const std::size_t capacity = std::max({count, gpu.capacity[slot] * 2, kMinCapacity});
        GLuint fresh = 0;
        glGenBuffers(1, &fresh);
        // A buffer's first binding says whether it holds indices or vertices (in WebGL for good:
        // a buffer first bound elsewhere can never hold indices), so it is its own kind's.
        glBindBuffer(target, fresh);
        glBufferData(target, static_cast<GLsizeiptr>(capacity * elementSize), nullptr, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_COPY_WRITE_BUFFER, fresh);
        const std::size_t keep = std::min(gpu.uploaded[slot], count);
        if (gpu.buffers[slot] != 0 && keep > 0) {
            glBindBuffer(GL_COPY_READ_BUFFER, gpu.buffers[slot]);
            glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0,
                                static_cast<GLsizeiptr>(keep * elementSize));
            _stats.meshBytesCopied += keep * elementSize;
        }
        if (gpu.buffers[slot] != 0) {
            glDeleteBuffers(1, &gpu.buffers[slot]);
        }
        gpu.buffers[slot] = fresh;
        gpu.capacity[slot] = capacity;
        // Elements past `keep` were added since the last upload, so they are marked already.
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        GlCheck("growing a GPU buffer of mesh", mesh.Name());
    }
    if (channel.Dirty()) {
        const std::size_t begin = channel.DirtyBegin();
        const std::size_t end = channel.DirtyEnd();
        glBindBuffer(target, gpu.buffers[slot]);
        const void* source = channel.Data().data() + begin;
        if constexpr (!std::is_same_v<G, T>) {
            _widened.resize(end - begin);
            for (std::size_t i = begin; i < end; ++i) {
                _widened[i - begin] = G(channel.Data()[i], 0.0f);
            }
            source = _widened.data();
        }
        glBufferSubData(target, static_cast<GLintptr>(begin * elementSize),
                        static_cast<GLsizeiptr>((end - begin) * elementSize), source);
        _stats.meshBytesUploaded += (end - begin) * elementSize;
        channel.ClearDirty();
        GlCheck("uploading mesh", mesh.Name());
    }
    gpu.uploaded[slot] = count;
}

bool GlMeshCache::Prepare(Mesh& mesh)
{
    MeshGpuState& gpu = mesh.Gpu();
    if (gpu.vertexArray == 0) {
        glGenVertexArrays(1, &gpu.vertexArray);
        _meshes[gpu.vertexArray] = &mesh;
        // A fresh GPU copy: everything goes up.
        mesh.PositionChannel().MarkAllDirty();
        mesh.NormalChannel().MarkAllDirty();
        mesh.UvChannel().MarkAllDirty();
        mesh.IndexChannel().MarkAllDirty();
    }
    std::string why;
    const bool valid = mesh.TrianglesValid(&why);
    if (!valid) {
        ++_stats.meshesRefused;
        if (!gpu.invalidLogged) {
            gpu.invalidLogged = true;
            Log::Error("mesh \"" + mesh.Name() + "\" not drawn: " + why);
        }
        return false;
    }
    gpu.invalidLogged = false;
    if (mesh.Triangles().empty() || mesh.VertexCount() == 0) {
        return false;
    }
    glBindVertexArray(0);
    Upload<glm::vec3>(mesh, mesh.PositionChannel(), kPositions, GL_ARRAY_BUFFER);
    Upload<glm::vec4>(mesh, mesh.NormalChannel(), kNormals, GL_ARRAY_BUFFER);
    Upload<glm::vec2>(mesh, mesh.UvChannel(), kUvs, GL_ARRAY_BUFFER);
    Upload<int>(mesh, mesh.IndexChannel(), kIndices, GL_ELEMENT_ARRAY_BUFFER);
    BindAttributes(mesh);
    return true;
}

void GlMeshCache::BindAttributes(Mesh& mesh)
{
    MeshGpuState& gpu = mesh.Gpu();
    glBindVertexArray(gpu.vertexArray);
    const std::size_t vertices = mesh.VertexCount();
    glBindBuffer(GL_ARRAY_BUFFER, gpu.buffers[kPositions]);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    // Normals and uvs count only with one per vertex; otherwise a constant stands in.
    if (mesh.Normals().size() == vertices) {
        glBindBuffer(GL_ARRAY_BUFFER, gpu.buffers[kNormals]);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    } else {
        glDisableVertexAttribArray(1);
        glVertexAttrib4f(1, 0.0f, 0.0f, -1.0f, 0.0f);
    }
    if (mesh.Uv().size() == vertices) {
        glBindBuffer(GL_ARRAY_BUFFER, gpu.buffers[kUvs]);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    } else {
        glDisableVertexAttribArray(2);
        glVertexAttrib2f(2, 0.0f, 0.0f);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.buffers[kIndices]);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GlCheck("binding mesh", mesh.Name());
}

void GlMeshCache::Release(const MeshGpuState& state)
{
    _meshes.erase(state.vertexArray);
    if (state.vertexArray != 0) {
        glDeleteVertexArrays(1, &state.vertexArray);
    }
    for (unsigned buffer : state.buffers) {
        if (buffer != 0) {
            glDeleteBuffers(1, &buffer);
        }
    }
}

void GlMeshCache::ReleaseAll()
{
    auto meshes = std::move(_meshes);
    _meshes.clear();
    for (auto& [vertexArray, mesh] : meshes) {
        Release(mesh->Gpu());
        mesh->Gpu() = MeshGpuState{};
    }
}

} // namespace engine
