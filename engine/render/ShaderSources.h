#pragma once

#include <string>

namespace engine {

/// GLSL ES 3.00 sources of the renderer's programs. In gamma colour space (the game's) colours
/// are used as stored: textures are sampled, multiplied, lit and blended with no conversion.
///
/// Each combination of options is a program of its own rather than a branch on a uniform: a
/// software rasterizer (llvmpipe) runs every such branch for every pixel, and the one mesh
/// program with its colour-space branches made a full-screen draw cost three times a plain
/// textured one.
///
/// Every program passes the same two values to its fragment stage, a vec4 (the mesh's normal,
/// the quad's colour) and a vec2 (texture coordinates), and every fragment stage reads both in
/// full: llvmpipe compiles a triangle-setup routine for each set of fragment inputs, about 2.4 ms
/// each on the first frame, and this way one serves all.
struct ShaderSources {
    /// Meshes: colour x texture, Lambert from one directional light plus ambient (`lit`) or
    /// unlit; `linear` decodes to linear light first and `encodeOutput` encodes the result
    /// back to sRGB (the screen; a render texture keeps linear values).
    static const char* MeshVertex();
    static std::string MeshFragment(bool lit, bool linear, bool encodeOutput);
    /// Sprites and the 2D overlay: per-vertex colour x texture, stored as linear light with
    /// `linearOutput` (a render texture in linear colour space).
    static const char* QuadVertex();
    static std::string QuadFragment(bool linearOutput);
};

} // namespace engine
