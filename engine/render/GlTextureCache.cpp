#include "engine/render/GlTextureCache.h"

#include <GLES3/gl3.h>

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
    if (found == _entries.end() || found->second.texture != texture) {
        // No GPU copy yet, or one left by an earlier renderer: make a fresh one.
        GLuint fresh = 0;
        glGenTextures(1, &fresh);
        handle = fresh;
        found = _entries.emplace(handle, Entry{texture, 0, 0}).first;
        texture->SetGpuHandle(handle, 0);
    }
    glBindTexture(GL_TEXTURE_2D, handle);
    if (texture->UploadedVersion() == texture->Version()) {
        return;
    }
    Entry& entry = found->second;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (entry.width != texture->Width() || entry.height != texture->Height()) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture->Pixels().data());
        entry.width = texture->Width();
        entry.height = texture->Height();
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->Width(), texture->Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                        texture->Pixels().data());
    }
    _stats.textureBytesUploaded += texture->Pixels().size();
    const GLint filter = texture->GetFilter() == Texture::Filter::Point ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    const GLint wrap = texture->GetWrap() == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    texture->SetGpuHandle(handle, texture->Version());
    GlCheck(("uploading texture \"" + texture->Name() + "\"").c_str());
}

void GlTextureCache::Release(unsigned handle)
{
    if (_entries.erase(handle) > 0) {
        glDeleteTextures(1, &handle);
    }
}

void GlTextureCache::ReleaseAll()
{
    for (auto& [handle, entry] : _entries) {
        glDeleteTextures(1, &handle);
        entry.texture->SetGpuHandle(0, 0);
    }
    _entries.clear();
}

} // namespace engine
