#include "engine/render/GlTextureCache.h"

#include "engine/render/GlFunctions.h"

#include <string>

#include "engine/render/GlCheck.h"

namespace engine {

GlTextureCache::~GlTextureCache() { ReleaseAll(); }

void GlTextureCache::Bind(const Texture* texture)
{
    if (!texture) {
        texture = Texture::White().get();
    }
    glActiveTexture(GL_TEXTURE0);
    unsigned handle = texture->GpuHandle();
    auto found = handle != 0 ? _entries.find(handle) : _entries.end();
    const bool current = found != _entries.end() && found->second == texture;
    if (current && texture->UploadedVersion() == texture->Version()) {
        glBindTexture(GL_TEXTURE_2D, handle);
        return;
    }
    if (current) {
        // A change goes into a new GPU texture rather than into the old one's storage: a queued
        // frame may still be reading the old one, and the driver would first wait for every
        // queued frame to be drawn (the glyph atlas growing made a frame wait 8 ms on llvmpipe).
        // The old texture goes once those frames are done with it.
        _entries.erase(found);
        glDeleteTextures(1, &handle);
    }
    // No GPU copy yet, one left by an earlier renderer, or a changed texture: a fresh one.
    GLuint fresh = 0;
    glGenTextures(1, &fresh);
    handle = fresh;
    _entries.emplace(handle, texture);
    glBindTexture(GL_TEXTURE_2D, handle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->Pixels().data());
    _stats.textureBytesUploaded += texture->Pixels().size();
    const GLint filter = texture->GetFilter() == Texture::Filter::Point ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    const GLint wrap = texture->GetWrap() == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    texture->SetGpuHandle(handle, texture->Version());
    GlCheck("uploading texture", texture->Name());
}

void GlTextureCache::Release(unsigned handle)
{
    if (_entries.erase(handle) > 0) {
        glDeleteTextures(1, &handle);
    }
}

void GlTextureCache::ReleaseAll()
{
    for (auto& [handle, texture] : _entries) {
        glDeleteTextures(1, &handle);
        texture->SetGpuHandle(0, 0);
    }
    _entries.clear();
}

} // namespace engine
