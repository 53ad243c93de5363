#include "engine/render/Renderer.h"

#include "engine/render/GlFunctions.h"
#include <GLES2/gl2ext.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/platform/Browser.h"
#include "engine/platform/Log.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/GlCheck.h"
#include "engine/render/GlMeshCache.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlProgramCache.h"
#include "engine/render/GlQuadBatch.h"
#include "engine/render/GlTextureCache.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace engine {
namespace {

Renderer* g_current = nullptr;
// The caches of the live renderer, for the release hooks of textures, meshes and targets.
GlTextureCache* g_textures = nullptr;
GlMeshCache* g_meshes = nullptr;
std::vector<const RenderTexture*>* g_targets = nullptr;

/// The slot of a mesh program variant.
int MeshVariant(bool lit, bool linear, bool encodeOutput, bool textured)
{
    return (lit ? 1 : 0) | (linear ? 2 : 0) | (encodeOutput ? 4 : 0) | (textured ? 8 : 0);
}

void ReleaseTexture(unsigned handle)
{
    if (g_textures) {
        g_textures->Release(handle);
    }
}

void ReleaseMesh(const MeshGpuState& state)
{
    if (g_meshes) {
        g_meshes->Release(state);
    }
}

void DeleteTargetObjects(const RenderTextureGpuState& state)
{
    if (state.framebuffer != 0) {
        glDeleteFramebuffers(1, &state.framebuffer);
    }
    if (state.colorTexture != 0) {
        glDeleteTextures(1, &state.colorTexture);
    }
    if (state.depthBuffer != 0) {
        glDeleteRenderbuffers(1, &state.depthBuffer);
    }
}

void ReleaseTarget(const RenderTextureGpuState& state)
{
    if (!g_targets) {
        return;
    }
    DeleteTargetObjects(state);
    std::erase_if(*g_targets, [&state](const RenderTexture* target) { return &target->Gpu() == &state; });
}

/// The six planes of a view-projection matrix (OpenGL clip volume), as (normal, distance).
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m)
{
    const glm::mat4 t = glm::transpose(m);
    return {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
}

bool Visible(const std::array<glm::vec4, 6>& planes, const Bounds& bounds)
{
    for (const glm::vec4& plane : planes) {
        const glm::vec3 n(plane);
        const float reach = glm::dot(glm::abs(n), bounds.extents);
        if (glm::dot(n, bounds.center) + plane.w + reach < 0.0f) {
            return false;
        }
    }
    return true;
}

bool InMask(const Camera& camera, const GameObject& object)
{
    const int layer = object.Layer();
    return layer >= 0 && layer < 32 && ((camera.cullingMask >> static_cast<unsigned>(layer)) & 1u) != 0;
}

const Material& DefaultMaterial()
{
    static const Material material(glm::vec4(1.0f), true);
    return material;
}

void SetBlending(bool on)
{
    if (on) {
        glEnable(GL_BLEND);
        // Straight alpha; the target's alpha accumulates coverage.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

} // namespace

/// One thing a camera draws: a mesh renderer or a sprite renderer, with its sort key.
struct Renderer::DrawItem {
    MeshRenderer* mesh = nullptr;
    SpriteRenderer* sprite = nullptr;
    int sortingOrder = 0;
    /// The view depth of the bounds' centre (transparent draws go back to front by it).
    float distance = 0.0f;
    /// The view depth of the bounds' nearest corner (opaque draws go near to far by it).
    float nearest = 0.0f;
};

Renderer::Renderer(SdlPlatform* platform, std::filesystem::path programCache) : _platform(platform)
{
    if (g_current) {
        _error = "another renderer is alive; only one may exist at a time";
        Log::Error("Renderer: " + _error);
        return;
    }
    if (platform && !platform->HasContext()) {
        _error = "the platform has no GL context";
    } else if (!SDL_GL_GetCurrentContext()) {
        _error = "no current GL context";
    }
    if (!_error.empty()) {
        Log::Error("Renderer: " + _error + "; nothing will be drawn");
        return;
    }
    g_current = this;
    _textures = std::make_unique<GlTextureCache>(_frame);
    _meshes = std::make_unique<GlMeshCache>(_frame);
    _quads = std::make_unique<GlQuadBatch>(_frame, *_textures);
    g_textures = _textures.get();
    g_meshes = _meshes.get();
    g_targets = &_targets;
    Texture::SetReleaseHook(&ReleaseTexture);
    Mesh::SetReleaseHook(&ReleaseMesh);
    RenderTexture::SetReleaseHook(&ReleaseTarget);

    // The gamma-space programs (the game's), built now so that a source that does not compile
    // stops the renderer here. The linear-space ones wait until a scene asks for that space.
    if (!programCache.empty()) {
        _programCache = std::make_unique<GlProgramCache>(std::move(programCache));
    }
    auto build = [this](std::unique_ptr<GlProgram>& slot, const char* name, const char* vertexSource,
                        const std::string& fragmentSource) {
        std::string error;
        slot = std::make_unique<GlProgram>();
        if (_error.empty() && !slot->Build(name, vertexSource, fragmentSource.c_str(), error, _programCache.get())) {
            _error = error;
        }
    };
    for (const bool lit : {false, true}) {
        for (const bool textured : {false, true}) {
            build(_meshPrograms[MeshVariant(lit, false, false, textured)], "mesh program", ShaderSources::Vertex(),
                  ShaderSources::MeshFragment(lit, false, false, textured));
        }
    }
    build(_quadPrograms[0], "quad program", ShaderSources::Vertex(), ShaderSources::QuadFragment(false));
    if (!_error.empty()) {
        Log::Error("Renderer: " + _error + "; nothing will be drawn");
        return;
    }
    // Everything the game draws with is linked: the driver may drop its compiler state (Mesa's
    // GLSL built-ins, some 6 MB), which the first frame's shader variants then reuse.
    glReleaseShaderCompiler();
    // The winding convention: triangles seen from the side of their normal run clockwise.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    GlCheck("setting up the renderer");
    _ready = true;
}

Renderer::~Renderer()
{
    if (g_current != this) {
        return;
    }
    // Free every GPU object and reset the CPU objects still alive, so a later renderer uploads
    // them afresh instead of trusting handles of a context that is gone.
    Texture::SetReleaseHook(nullptr);
    Mesh::SetReleaseHook(nullptr);
    RenderTexture::SetReleaseHook(nullptr);
    for (const RenderTexture* target : _targets) {
        DeleteTargetObjects(target->Gpu());
        target->Gpu() = RenderTextureGpuState{};
    }
    _targets.clear();
    _quads.reset();
    _meshes.reset();
    _textures.reset();
    for (auto& program : _meshPrograms) {
        program.reset();
    }
    for (auto& program : _quadPrograms) {
        program.reset();
    }
    _programCache.reset();
    g_textures = nullptr;
    g_meshes = nullptr;
    g_targets = nullptr;
    g_current = nullptr;
}

Renderer* Renderer::Current() { return g_current; }

int Renderer::AddOverlay(OverlayProvider provider)
{
    _overlays.emplace_back(++_nextOverlayId, std::move(provider));
    return _nextOverlayId;
}

void Renderer::RemoveOverlay(int id)
{
    std::erase_if(_overlays, [id](const auto& entry) { return entry.first == id; });
}

void Renderer::SetOverlayProvider(OverlayProvider provider)
{
    _overlays.clear();
    if (provider) {
        AddOverlay(std::move(provider));
    }
}

void Renderer::Render()
{
    if (!_ready) {
        return;
    }
    DrawFrame();
    // Read back before the swap: afterwards the back buffer's content is undefined.
    if (_keepLastFrame || !_pendingScreenshot.empty()) {
        if (!_kept) {
            _kept = std::make_unique<Texture>(1, 1);
        }
        const Result read = ReadScreen(*_kept);
        if (!_pendingScreenshot.empty()) {
            std::string error;
            if (!read) {
                _lastScreenshot = read;
            } else if (!ImageFile::WritePng(_pendingScreenshot, *_kept, &error)) {
                _lastScreenshot = Result::Failure(error);
            } else {
                _lastScreenshot = {};
            }
            if (!_lastScreenshot) {
                Log::Error("screenshot not written: " + _lastScreenshot.error);
            }
            _pendingScreenshot.clear();
        }
        if (!read || !_keepLastFrame) {
            _kept.reset();
        }
    }
    if (_platform) {
        _platform->SwapWindow();  // offscreen, the swap finishes the frame (see SwapWindow)
    }
    CountFrame();
}

void Renderer::KeepLastFrame(bool keep)
{
    _keepLastFrame = keep;
    if (!keep) {
        _kept.reset();
    }
}

void Renderer::RequestScreenshot(std::string path) { _pendingScreenshot = std::move(path); }

void Renderer::CountFrame()
{
    _lastFrame = _frame;
    _total.Add(_frame);
    ++_framesDrawn;
    _frame = {};
}

void Renderer::DrawFrame()
{
    if (!_ready) {
        return;
    }
    bool screenCleared = false;
    for (Camera* camera : Camera::AllCameras()) {
        screenCleared = screenCleared || !camera->targetTexture;
        RenderCamera(*camera);
    }
    if (!screenCleared) {
        // No camera draws to the screen: start from black, not from an old frame.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, Screen::Width(), Screen::Height());
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    DrawOverlays();
    GlCheck("drawing a frame");
}

bool Renderer::EnsureTarget(const RenderTexture& target, std::string* error)
{
    RenderTextureGpuState& gpu = target.Gpu();
    if (gpu.framebuffer != 0 && gpu.width == target.Width() && gpu.height == target.Height() &&
        gpu.screenLayout == target.ScreenLayout()) {
        glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer);
        return true;
    }
    if (gpu.framebuffer != 0) {
        DeleteTargetObjects(gpu);
        gpu = RenderTextureGpuState{};
    } else {
        _targets.push_back(&target);
    }
    glGenFramebuffers(1, &gpu.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer);
    glGenTextures(1, &gpu.colorTexture);
    glBindTexture(GL_TEXTURE_2D, gpu.colorTexture);
    gpu.screenLayout = target.ScreenLayout();
    bool bgra = false;
    // WebGL has no BGRA textures, and asking costs two waits for the browser's GPU process.
    if (gpu.screenLayout && !Browser::kInBrowser) {
        // Mesa keeps the window in BGRA: the same order makes the copy a memory copy. A driver
        // without the BGRA extension refuses it, and RGBA8 does as well, through a shading pass.
        while (glGetError() != GL_NO_ERROR) {
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, target.Width(), target.Height(), 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                     nullptr);
        bgra = glGetError() == GL_NO_ERROR;
    }
    if (!bgra) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, target.Width(), target.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.colorTexture, 0);
    if (target.HasDepth()) {
        glGenRenderbuffers(1, &gpu.depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, gpu.depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, target.Width(), target.Height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gpu.depthBuffer);
    }
    gpu.width = target.Width();
    gpu.height = target.Height();
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE && bgra) {
        // BGRA known but not drawable into here: RGBA8.
        glBindTexture(GL_TEXTURE_2D, gpu.colorTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, target.Width(), target.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    GlCheck("creating a render texture");
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (error) {
            *error = "render texture " + std::to_string(target.Width()) + "x" + std::to_string(target.Height()) +
                     " is incomplete on this GPU (status " + std::to_string(status) + ")";
        }
        DeleteTargetObjects(gpu);
        gpu = RenderTextureGpuState{};
        std::erase(_targets, &target);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    return true;
}

bool Renderer::CopyBackground(const Camera& camera, bool linear)
{
    const RenderTexture* image = camera.backgroundTexture.get();
    if (!image || image == camera.targetTexture.get()) {
        return false;
    }
    // A render texture holds linear light in linear colour space; the screen wants sRGB.
    if (linear && !camera.targetTexture) {
        return false;
    }
    const RenderTextureGpuState& gpu = image->Gpu();
    const int width = camera.PixelWidth();
    const int height = camera.PixelHeight();
    if (gpu.framebuffer == 0 || gpu.width != width || gpu.height != height || image->Width() != width ||
        image->Height() != height) {
        return false;
    }
    // Same size, no filtering. An image in the screen's layout holds its rows from the top: the
    // copy turns it over, which Mesa, whose window is stored top row first, does as a plain memory
    // copy (same byte order, no turn left), far cheaper than shading every pixel again.
#ifdef __EMSCRIPTEN__
    // The depth is cleared first: a browser's canvas is cleared lazily at the first clear or draw
    // of a frame, and a copy made before that would be wiped by it.
    glClear(GL_DEPTH_BUFFER_BIT);
#endif
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu.framebuffer);
    if (gpu.screenLayout) {
        glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
#ifndef __EMSCRIPTEN__
    // The depth is cleared after the copy: Mesa copies at once on the calling thread, and a clear
    // still queued before it would be drawn first, the game's thread waiting for the
    // rasterizer's threads to clear the depth (about 0.3 ms a frame at 1080x1920). Queued after
    // it, the clear is done with the frame's drawing.
    glClear(GL_DEPTH_BUFFER_BIT);
#endif
    return true;
}

void Renderer::RenderCamera(Camera& camera)
{
    if (!_ready) {
        return;
    }
    // 1. The target and the clear.
    if (camera.targetTexture) {
        std::string error;
        if (!EnsureTarget(*camera.targetTexture, &error)) {
            if (!_targetErrorLogged) {
                _targetErrorLogged = true;
                Log::Error("camera \"" + camera.gameObject().Name() + "\" not rendered: " + error);
            }
            return;
        }
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(0, 0, camera.PixelWidth(), camera.PixelHeight());
    glDepthMask(GL_TRUE);
    // In linear colour space a render texture keeps linear light; the screen gets sRGB.
    const bool linear = RenderSettings::ActiveColorSpace() == ColorSpace::Linear;
    const bool linearTarget = linear && camera.targetTexture;
    // A copied background comes with the depth cleared.
    const bool copied = camera.clearFlags == Camera::ClearFlags::SolidColor && CopyBackground(camera, linear);
    if (!copied && camera.clearFlags == Camera::ClearFlags::SolidColor) {
        glm::vec4 c = camera.backgroundColor;
        if (linearTarget) {
            c = {GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a};
        }
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clearFlags == Camera::ClearFlags::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    // 2. What this camera sees: its layers, inside its frustum.
    const glm::mat4 view = camera.ViewMatrix();
    // A target in the screen's layout is drawn upside down (rows from the top), which turns the
    // triangles' winding over too.
    _flipRows = camera.targetTexture && camera.targetTexture->Gpu().screenLayout;
    const glm::mat4 rows = _flipRows ? glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, -1.0f, 1.0f)) : glm::mat4(1.0f);
    const glm::mat4 viewProjection = rows * camera.ProjectionMatrix() * view;
    const auto planes = FrustumPlanes(viewProjection);
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> blended;
    SceneManager* scenes = SceneManager::Current();
    if (scenes) {
        for (MeshRenderer* renderer : scenes->FindAll<MeshRenderer>()) {
            if (!renderer->IsActiveAndEnabled() || !InMask(camera, renderer->gameObject()) || !renderer->GetMesh()) {
                continue;
            }
            const Bounds bounds = renderer->WorldBounds();
            if (!Visible(planes, bounds)) {
                continue;
            }
            DrawItem item;
            item.mesh = renderer;
            item.sortingOrder = renderer->sortingOrder;
            item.distance = (view * glm::vec4(bounds.center, 1.0f)).z;
            // The box's half depth along the view direction (the view matrix's third row).
            item.nearest = item.distance - (std::abs(view[0][2]) * bounds.extents.x + std::abs(view[1][2]) * bounds.extents.y +
                                            std::abs(view[2][2]) * bounds.extents.z);
            const Material* material = renderer->GetMaterial().get();
            (material && material->transparent ? blended : opaque).push_back(item);
        }
        for (SpriteRenderer* sprite : scenes->FindAll<SpriteRenderer>()) {
            if (!sprite->IsActiveAndEnabled() || !InMask(camera, sprite->gameObject()) || !sprite->sprite) {
                continue;
            }
            const Bounds bounds = sprite->WorldBounds();
            if (!Visible(planes, bounds)) {
                continue;
            }
            DrawItem item;
            item.sprite = sprite;
            item.sortingOrder = sprite->sortingOrder;
            item.distance = (view * glm::vec4(bounds.center, 1.0f)).z;
            blended.push_back(item);
        }
    }

    // 3. Lighting shared by every lit draw of the camera, handed to each mesh program as the
    //    pass first uses it.
    const auto decode = [linear](const glm::vec3& c) {
        return linear ? glm::vec3(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b)) : c;
    };
    ++_passNumber;
    _pass.linear = linear;
    _pass.encodeOutput = !linearTarget;
    _pass.ambient = decode(RenderSettings::AmbientLight());
    if (const Light* light = Light::Active()) {
        _pass.lightDirection = light->Direction();
        // The intensity scales linear light: decode the colour, then scale it.
        _pass.lightColor = decode(light->color) * light->intensity;
    } else {
        _pass.lightDirection = {0.0f, 0.0f, 1.0f};
        _pass.lightColor = glm::vec3(0.0f);
    }
    GlProgram* quadProgram = QuadProgram(linearTarget);

    // 4. Opaque meshes, near to far: what a nearer mesh covers then fails the depth test before
    //    its fragments are shaded (a software rasterizer's cost is per shaded fragment, and the
    //    sky and the ridges lie behind most of the stage). Near by the bounds' nearest corner,
    //    not their centre: a large body reaching towards the camera (the lava, whose front face
    //    hides the lower part of every block) has its centre as far as the blocks it hides.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    SetBlending(false);
    //    A target without depth has only the order to go by: far to near (a painter's order).
    const bool hasDepth = !camera.targetTexture || camera.targetTexture->HasDepth();
    std::stable_sort(opaque.begin(), opaque.end(), [hasDepth](const DrawItem& a, const DrawItem& b) {
        return hasDepth ? a.nearest < b.nearest : a.distance > b.distance;
    });
    for (const DrawItem& item : opaque) {
        DrawMeshItem(item, viewProjection);
    }

    // 5. Transparent meshes and sprites: by sorting order, then back to front; consecutive sprites
    //    share draw calls.
    std::stable_sort(blended.begin(), blended.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.sortingOrder != b.sortingOrder) {
            return a.sortingOrder < b.sortingOrder;
        }
        return a.distance > b.distance;
    });
    glDepthMask(GL_FALSE);
    SetBlending(true);
    for (const DrawItem& item : blended) {
        if (item.mesh) {
            if (!_quads->Empty()) {
                glDisable(GL_CULL_FACE);
                FlushQuads(quadProgram, viewProjection);
            }
            DrawMeshItem(item, viewProjection);
            continue;
        }
        std::array<glm::vec3, 4> corners;
        std::array<glm::vec2, 4> uvs;
        if (item.sprite->WorldQuad(corners, uvs)) {
            _quads->Add(item.sprite->sprite->texture.get(), corners.data(), uvs.data(), item.sprite->color);
        }
    }
    if (!_quads->Empty()) {
        glDisable(GL_CULL_FACE);
        FlushQuads(quadProgram, viewProjection);
    }
    glDepthMask(GL_TRUE);
    SetBlending(false);
    _flipRows = false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GlCheck(("rendering camera \"" + camera.gameObject().Name() + "\"").c_str());
}

void Renderer::DrawMeshItem(const DrawItem& item, const glm::mat4& viewProjection)
{
    Mesh* mesh = item.mesh->GetMesh();
    if (!mesh || !_meshes->Prepare(*mesh)) {
        return;
    }
    const Material& material = item.mesh->GetMaterial() ? *item.mesh->GetMaterial() : DefaultMaterial();
    const glm::mat4 model = item.mesh->transform().LocalToWorldMatrix();
    const glm::mat3 linear(model);
    const float determinant = glm::determinant(linear);
    const glm::mat3 normalMatrix = std::abs(determinant) > 1e-12f ? glm::inverseTranspose(linear) : linear;
    const glm::mat4 mvp = viewProjection * model;

    GlProgram* program = UseMeshProgram(material.lit, material.texture != nullptr);
    if (!program) {
        return;
    }
    glUniformMatrix4fv(program->Uniform("uModelViewProjection"), 1, GL_FALSE, glm::value_ptr(mvp));
    glUniformMatrix3fv(program->Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4f(program->Uniform("uColor"), material.color.r, material.color.g, material.color.b, material.color.a);
    if (material.doubleSided) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        // A mirroring transform turns the winding over, as does a target drawn upside down.
        glFrontFace((determinant < 0.0f) != _flipRows ? GL_CCW : GL_CW);
    }
    _textures->Bind(material.texture.get());
    glBindVertexArray(mesh->Gpu().vertexArray);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh->Triangles().size()), GL_UNSIGNED_INT, nullptr);
    ++_frame.drawCalls;
    glBindVertexArray(0);
    glFrontFace(GL_CW);
    GlCheck(("drawing mesh \"" + mesh->Name() + "\"").c_str());
}

GlProgram* Renderer::Program(std::unique_ptr<GlProgram>& slot, unsigned failedBit, const char* name,
                             const char* vertexSource, const std::string& fragmentSource)
{
    if (!slot && !(_failedPrograms & failedBit)) {
        auto program = std::make_unique<GlProgram>();
        std::string error;
        if (program->Build(name, vertexSource, fragmentSource.c_str(), error, _programCache.get())) {
            slot = std::move(program);
        } else {
            _failedPrograms |= failedBit;
            Log::Error("Renderer: " + error + "; what needs it is not drawn");
        }
    }
    return slot.get();
}

GlProgram* Renderer::UseMeshProgram(bool lit, bool textured)
{
    const bool encode = _pass.linear && _pass.encodeOutput;
    const int variant = MeshVariant(lit, _pass.linear, encode, textured);
    GlProgram* program = Program(_meshPrograms[variant], 1u << variant, "mesh program", ShaderSources::Vertex(),
                                 ShaderSources::MeshFragment(lit, _pass.linear, encode, textured));
    if (!program) {
        return nullptr;
    }
    program->Use();
    if (_meshProgramPass[variant] != _passNumber) {
        _meshProgramPass[variant] = _passNumber;
        glUniform1i(program->Uniform("uTexture"), 0);
        glUniform3f(program->Uniform("uAmbient"), _pass.ambient.r, _pass.ambient.g, _pass.ambient.b);
        glUniform3f(program->Uniform("uLightDirection"), _pass.lightDirection.x, _pass.lightDirection.y,
                    _pass.lightDirection.z);
        glUniform3f(program->Uniform("uLightColor"), _pass.lightColor.r, _pass.lightColor.g, _pass.lightColor.b);
    }
    return program;
}

GlProgram* Renderer::QuadProgram(bool linearOutput)
{
    const int index = linearOutput ? 1 : 0;
    return Program(_quadPrograms[index], 1u << (16 + index), "quad program", ShaderSources::Vertex(),
                   ShaderSources::QuadFragment(linearOutput));
}

void Renderer::FlushQuads(GlProgram* program, const glm::mat4& matrix)
{
    if (program) {
        _quads->Flush(*program, matrix);
    } else {
        _quads->Clear();
    }
}

void Renderer::DrawOverlays()
{
    if (_overlays.empty()) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const float width = static_cast<float>(Screen::Width());
    const float height = static_cast<float>(Screen::Height());
    glViewport(0, 0, Screen::Width(), Screen::Height());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    SetBlending(true);
    GlProgram* quadProgram = QuadProgram(false);
    const glm::mat4 pixels = glm::ortho(0.0f, width, 0.0f, height, -1.0f, 1.0f);
    // Copy the providers: one may add or remove another while it runs.
    const auto overlays = _overlays;
    for (const auto& [id, provider] : overlays) {
        if (!provider) {
            continue;
        }
        const DrawList2D& list = provider();
        for (const Quad2D& quad : list.quads) {
            const glm::vec3 corners[4] = {{quad.min.x, quad.min.y, 0.0f},
                                          {quad.max.x, quad.min.y, 0.0f},
                                          {quad.max.x, quad.max.y, 0.0f},
                                          {quad.min.x, quad.max.y, 0.0f}};
            const glm::vec2 uvs[4] = {{quad.uvMin.x, quad.uvMin.y},
                                      {quad.uvMax.x, quad.uvMin.y},
                                      {quad.uvMax.x, quad.uvMax.y},
                                      {quad.uvMin.x, quad.uvMax.y}};
            _quads->Add(quad.texture, corners, uvs, quad.color);
        }
    }
    FlushQuads(quadProgram, pixels);
    SetBlending(false);
    glEnable(GL_DEPTH_TEST);
    GlCheck("drawing the overlay");
}

Renderer::Result Renderer::ReadScreen(Texture& into)
{
    if (!_ready) {
        return Result::Failure("the renderer is not ready: " + _error);
    }
    const int width = Screen::Width();
    const int height = Screen::Height();
    if (into.Width() != width || into.Height() != height) {
        into.Resize(width, height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, into.MutablePixels().data());
    if (GlCheck("reading the screen back")) {
        return Result::Failure("reading the screen back failed (see the GL error above)");
    }
    return {};
}

Renderer::Result Renderer::Screenshot(const std::string& path)
{
    if (!_ready) {
        return Result::Failure("cannot take a screenshot: the renderer is not ready (" + _error + ")");
    }
    std::string error;
    if (_kept) {
        if (!ImageFile::WritePng(path, *_kept, &error)) {
            return Result::Failure(error);
        }
        return {};
    }
    // Draw again what the last frame showed, then read it before any swap.
    const RenderStats frame = _frame;
    DrawFrame();
    _frame = frame;
    Texture pixels(Screen::Width(), Screen::Height());
    Result read = ReadScreen(pixels);
    if (!read) {
        return read;
    }
    if (!ImageFile::WritePng(path, pixels, &error)) {
        return Result::Failure(error);
    }
    return {};
}

bool Renderer::ReadPixels(const RenderTexture& source, Texture& into, int x, int y, std::string* error)
{
    return ReadPixels(source, {0, 0, source.Width(), source.Height()}, into, x, y, error);
}

bool Renderer::ReadPixels(const RenderTexture& source, const glm::ivec4& rect, Texture& into, int x, int y,
                          std::string* error)
{
    if (!_ready) {
        if (error) {
            *error = "the renderer is not ready: " + _error;
        }
        return false;
    }
    const RenderTextureGpuState& gpu = source.Gpu();
    if (gpu.framebuffer == 0 || gpu.width != source.Width() || gpu.height != source.Height()) {
        if (error) {
            *error = "nothing has been rendered into this render texture yet";
        }
        return false;
    }
    // The part of the rectangle inside the source; what falls outside is dropped, the destination
    // corner moving with the clipped origin.
    const int sx0 = std::max(0, rect.x);
    const int sy0 = std::max(0, rect.y);
    const int sx1 = std::min(gpu.width, rect.x + std::max(0, rect.z));
    const int sy1 = std::min(gpu.height, rect.y + std::max(0, rect.w));
    if (sx0 >= sx1 || sy0 >= sy1) {
        return true;
    }
    x += sx0 - rect.x;
    y += sy0 - rect.y;
    const int width = sx1 - sx0;
    const int height = sy1 - sy0;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows from the top in the screen's layout: the rectangle's rows are read from the other end.
    glReadPixels(sx0, gpu.screenLayout ? gpu.height - sy1 : sy0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (GlCheck("reading a render texture back")) {
        if (error) {
            *error = "reading the render texture back failed (see the GL error above)";
        }
        return false;
    }
    // Copy the part that lands inside `into`.
    std::vector<std::uint8_t>& target = into.MutablePixels();
    const std::size_t sourceStride = static_cast<std::size_t>(width) * 4;
    const std::size_t targetStride = static_cast<std::size_t>(into.Width()) * 4;
    const int x0 = std::max(0, x);
    const int x1 = std::min(into.Width(), x + width);
    for (int row = 0; row < height; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= into.Height() || x0 >= x1) {
            continue;
        }
        const int sourceRow = gpu.screenLayout ? height - 1 - row : row;
        std::copy_n(pixels.data() + static_cast<std::size_t>(sourceRow) * sourceStride +
                        static_cast<std::size_t>(x0 - x) * 4,
                    static_cast<std::size_t>(x1 - x0) * 4,
                    target.data() + static_cast<std::size_t>(ty) * targetStride + static_cast<std::size_t>(x0) * 4);
    }
    return true;
}

bool Renderer::PrepareMesh(Mesh& mesh)
{
    if (!_ready) {
        return false;
    }
    const bool ok = _meshes->Prepare(mesh);
    glBindVertexArray(0);
    return ok;
}

} // namespace engine
