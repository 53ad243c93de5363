#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/loop/EngineSystems.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/RenderStats.h"

namespace engine {

class Camera;
class GlMeshCache;
class GlProgram;
class GlProgramCache;
class GlQuadBatch;
class GlTextureCache;
class Mesh;
class RenderTexture;
class SdlPlatform;
class Texture;

/// Draws frames with OpenGL ES 3.0 on the context that is current when it is made (the
/// platform's). Each frame: every active and enabled camera in depth order into its target or the
/// screen (opaque meshes, then transparent meshes and sprites back to front), then the 2D overlay
/// lists of the registered providers on the screen, then the platform's buffer swap.
///
/// Colour space (RenderSettings::ActiveColorSpace). Gamma, the default: colours and texture pixels
/// are taken as the sRGB-encoded values they are stored as, and lighting, tinting and blending act
/// on those values directly; a pixel read back is the value that was drawn. Linear: mesh colours,
/// texels and light colours are decoded to linear light before shading; what a camera draws to the
/// screen is encoded back to sRGB in the shader, and what it draws into a render texture stays
/// linear (its clear colour too), as a linear-space capture expects: convert its pixels with
/// LinearToGammaSpace before showing them. Framebuffers are plain RGBA8 either way; the UI overlay
/// is always drawn in gamma space.
///
/// One renderer exists at a time (Current()). Headless runs have none; every component works
/// without it except drawing.
class Renderer : public IRenderSystem {
public:
    /// The outcome of an operation that can fail for reasons outside the program (a file, the GPU).
    struct Result {
        bool ok = true;
        std::string error;
        explicit operator bool() const { return ok; }
        static Result Failure(std::string error) { return {false, std::move(error)}; }
    };
    using OverlayProvider = std::function<const DrawList2D&()>;

    /// `platform` is swapped after each frame (nullptr: no swap, for tests with their own context).
    /// With `programCache`, linked programs are kept there between runs (GlProgramCache).
    explicit Renderer(SdlPlatform* platform = nullptr, std::filesystem::path programCache = {});
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// The live renderer, or nullptr (headless).
    static Renderer* Current();
    /// False when there was no current GL context or a shader did not build (see Error()); such
    /// a renderer draws nothing.
    bool Ready() const { return _ready; }
    const std::string& Error() const { return _error; }

    /// The frame: cameras, overlay, swap. Counts the frame's draw calls.
    void Render() override;
    /// The frame without the swap (what Render draws).
    void DrawFrame();
    /// Renders one camera into its target now (Camera::Render).
    void RenderCamera(Camera& camera);

    /// Adds a provider of a 2D overlay list, drawn after every camera in the order added; returns
    /// an id for RemoveOverlay. The list must stay valid until the provider is called again.
    int AddOverlay(OverlayProvider provider);
    void RemoveOverlay(int id);
    /// Replaces every provider by this one (an empty function: no overlay).
    void SetOverlayProvider(OverlayProvider provider);

    /// What the last complete frame sent (draw calls, bytes uploaded).
    const RenderStats& LastFrame() const { return _lastFrame; }
    /// Everything since the renderer was made.
    const RenderStats& Total() const { return _total; }
    int DrawCallsLastFrame() const { return static_cast<int>(_lastFrame.drawCalls); }
    /// Frames drawn and handed to the screen since the renderer was made.
    std::uint64_t FramesDrawn() const { return _framesDrawn; }

    /// Writes the last frame as a PNG at `path`: the pixels read back before its swap when frames
    /// are being kept (KeepLastFrame), else the current state drawn again without a swap.
    Result Screenshot(const std::string& path);
    /// Reads every frame back before its swap, so Screenshot writes exactly what was last shown
    /// (costs a read-back per frame: for screenshot runs, not for play).
    void KeepLastFrame(bool keep);
    /// Writes the next frame, read back before its swap, as a PNG at `path` once it is drawn; a
    /// failure is logged and kept in LastScreenshotResult().
    void RequestScreenshot(std::string path);
    const Result& LastScreenshotResult() const { return _lastScreenshot; }
    /// The screen's pixels as drawn so far (rows from the bottom) into `into`, resized to the
    /// screen.
    Result ReadScreen(Texture& into);
    /// Copies a render texture's pixels into `into` at (x, y) (RenderTexture::ReadPixels).
    bool ReadPixels(const RenderTexture& source, Texture& into, int x, int y, std::string* error);
    /// Copies the rectangle `rect` (x, y, width, height; clipped to the source) of a render
    /// texture's pixels into `into` with its bottom-left corner at (x, y).
    bool ReadPixels(const RenderTexture& source, const glm::ivec4& rect, Texture& into, int x, int y,
                    std::string* error);

    /// Brings a mesh's GPU copy up to date; false if it cannot be drawn (no or invalid
    /// triangles). Drawing does this by itself; exposed for warm-up and tests.
    bool PrepareMesh(Mesh& mesh);

private:
    struct DrawItem;
    bool EnsureTarget(const RenderTexture& target, std::string* error);
    /// Copies the camera's background texture into its bound target when it can stand for the
    /// clear colour (Camera::backgroundTexture), the depth buffer cleared with it; false (nothing
    /// cleared) when the colour must be cleared instead.
    bool CopyBackground(const Camera& camera, bool linear);
    /// The camera being rendered draws upside down (a target in the screen's layout).
    bool _flipRows = false;
    void DrawMeshItem(const DrawItem& item, const glm::mat4& viewProjection);
    /// The mesh program for `lit` in the current pass, its pass uniforms set and in use; nullptr
    /// if it cannot be built.
    GlProgram* UseMeshProgram(bool lit, bool textured);
    /// The quad program for `linearOutput`; nullptr if it cannot be built.
    GlProgram* QuadProgram(bool linearOutput);
    /// Draws the batched quads with `program`, or drops them without one.
    void FlushQuads(GlProgram* program, const glm::mat4& matrix);
    GlProgram* Program(std::unique_ptr<GlProgram>& slot, unsigned failedBit, const char* name,
                       const char* vertexSource, const std::string& fragmentSource);
    void DrawOverlays();
    void CountFrame();

    SdlPlatform* _platform;
    bool _ready = false;
    std::string _error;
    RenderStats _frame;
    std::uint64_t _framesDrawn = 0;
    RenderStats _lastFrame;
    RenderStats _total;
    std::unique_ptr<GlTextureCache> _textures;
    std::unique_ptr<GlMeshCache> _meshes;
    std::unique_ptr<GlQuadBatch> _quads;
    /// Mesh programs by variant (MeshVariant), quad programs by linear output; each is built
    /// when first needed (the gamma-space ones at start, with the compiler then released).
    std::unique_ptr<GlProgramCache> _programCache;
    std::array<std::unique_ptr<GlProgram>, 16> _meshPrograms;
    std::array<std::unique_ptr<GlProgram>, 2> _quadPrograms;
    /// Variants whose build failed (logged once; their draws are skipped).
    unsigned _failedPrograms = 0;
    /// What every mesh program of the current camera pass shares, and the pass each program was
    /// last given it in.
    struct PassUniforms {
        bool linear = false;
        bool encodeOutput = true;
        glm::vec3 ambient{0.0f};
        glm::vec3 lightDirection{0.0f, 0.0f, 1.0f};
        glm::vec3 lightColor{0.0f};
    };
    PassUniforms _pass;
    std::uint64_t _passNumber = 0;
    std::array<std::uint64_t, 16> _meshProgramPass{};
    std::vector<const RenderTexture*> _targets;
    std::vector<std::pair<int, OverlayProvider>> _overlays;
    bool _keepLastFrame = false;
    std::unique_ptr<Texture> _kept;
    std::string _pendingScreenshot;
    Result _lastScreenshot;
    int _nextOverlayId = 0;
    bool _targetErrorLogged = false;
};

} // namespace engine
