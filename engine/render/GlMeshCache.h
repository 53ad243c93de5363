#pragma once

#include <unordered_map>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/render/Mesh.h"
#include "engine/render/RenderStats.h"

namespace engine {

/// The GPU copies of meshes: one buffer per channel, grown geometrically (old content copied on
/// the GPU), with only each channel's changed range sent from the CPU. Normals go up as vec4 (w
/// 0): every program shares one vertex layout with the quads, whose colours sit in that slot
/// (ShaderSources). Needs a current context.
class GlMeshCache {
public:
    explicit GlMeshCache(RenderStats& stats) : _stats(stats) {}
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    /// Brings the mesh's GPU copy up to date and binds its vertex array. Returns false (and binds
    /// nothing) when it cannot be drawn: no triangles, or triangles naming missing vertices (then
    /// logged once until they are valid again; the bad indices are not uploaded).
    bool Prepare(Mesh& mesh);
    /// Frees one mesh's GPU objects (the mesh is going away).
    void Release(const MeshGpuState& state);
    /// Frees every GPU object and resets the meshes still alive, so another renderer re-uploads.
    void ReleaseAll();

private:
    /// Uploads a channel as elements of type G (the channel's own type unless it is widened).
    template <class G, class T>
    void Upload(Mesh& mesh, MeshChannel<T>& channel, int slot, unsigned target);
    void BindAttributes(Mesh& mesh);

    RenderStats& _stats;
    std::unordered_map<unsigned, Mesh*> _meshes; // by vertex array
    std::vector<glm::vec4> _widened;              // scratch for widened normals
};

} // namespace engine
