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
/// Every program has the same vertex stage over the same vertex layout (a position, a vec4 that
/// is a mesh's normal or a quad's colour, texture coordinates, each in its own buffer) and passes
/// the same two values to its fragment stage, which reads both in full: llvmpipe compiles a
/// vertex routine for each vertex stage and layout and a triangle-setup routine for each set of
/// fragment inputs (2 to 2.5 ms each on the first frame), and this way one of each serves all.
struct ShaderSources {
    /// Meshes: colour x texture (`textured`; without it the colour alone), Lambert from one
    /// directional light plus ambient (`lit`) or unlit; `linear` decodes to linear light first
    /// and `encodeOutput` encodes the result back to sRGB (the screen; a render texture keeps
    /// linear values).
    static std::string MeshFragment(bool lit, bool linear, bool encodeOutput, bool textured);
    /// Sprites and the 2D overlay: per-vertex colour x texture, stored as linear light with
    /// `linearOutput` (a render texture in linear colour space).
    static std::string QuadFragment(bool linearOutput);
    /// The vertex stage of every program: `uModelViewProjection` places the position; with
    /// `uPassData` (quads) the vec4 attribute is passed on as it is, without it (meshes) it is a
    /// normal turned by `uNormalMatrix`, and its cosine to `uLightDirection` is passed on.
    static const char* Vertex();
};

} // namespace engine
