#pragma once

#include <unordered_map>

#include "engine/render/RenderStats.h"
#include "engine/render/Texture.h"

namespace engine {

/// The GPU copies of textures: uploaded on first use and again, as a new GPU texture, whenever a
/// texture's Version() differs from its UploadedVersion() (after Apply or a filter change). Needs
/// a current context.
class GlTextureCache {
public:
    explicit GlTextureCache(RenderStats& stats) : _stats(stats) {}
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    /// Uploads if needed and binds the texture to unit 0 (nullptr: the shared white texture).
    void Bind(const Texture* texture);
    /// Frees one GPU texture (its CPU texture is going away).
    void Release(unsigned handle);
    /// Frees every GPU texture and resets the textures still alive.
    void ReleaseAll();

private:
    RenderStats& _stats;
    /// The CPU texture behind each GPU texture.
    std::unordered_map<unsigned, const Texture*> _entries;
};

} // namespace engine
