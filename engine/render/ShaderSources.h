#pragma once

namespace engine {

/// GLSL ES 3.00 sources of the renderer's two programs. Colours are gamma-space values throughout:
/// textures are sampled, multiplied, lit and blended as stored, with no conversion to linear.
struct ShaderSources {
    /// Meshes: colour x texture, Lambert from one directional light plus ambient, or unlit.
    static const char* MeshVertex();
    static const char* MeshFragment();
    /// Sprites and the 2D overlay: per-vertex colour x texture.
    static const char* QuadVertex();
    static const char* QuadFragment();
};

} // namespace engine
