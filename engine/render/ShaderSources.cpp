#include "engine/render/ShaderSources.h"

#include <utility>

namespace engine {

const char* ShaderSources::Vertex()
{
    return R"(#version 300 es
layout(location = 0) in vec3 aPosition;
// A mesh's normal (w 0) or a quad's colour.
layout(location = 1) in vec4 aData;
layout(location = 2) in vec2 aUv;
uniform mat4 uModelViewProjection;
uniform mat3 uNormalMatrix;
// The direction the light travels, unit length, world space.
uniform vec3 uLightDirection;
// Quads pass their colour on; meshes pass how squarely their front faces the light (a cosine,
// negative when it faces away). Worked out per vertex, not per pixel: it is the same on a flat
// face, and a software rasterizer pays for every instruction of the fragment stage per pixel.
uniform bool uPassData;
out vec4 vData;
out vec2 vUv;
void main()
{
    vec3 normal = uNormalMatrix * aData.xyz;
    float len = length(normal);
    float facing = len > 1e-6 ? dot(normal / len, -uLightDirection) : 0.0;
    vData = uPassData ? aData : vec4(facing, 0.0, 0.0, 0.0);
    vUv = aUv;
    gl_Position = uModelViewProjection * vec4(aPosition, 1.0);
}
)";
}

namespace {
/// The sources' first line, then the options of one variant as preprocessor values.
std::string Header(std::initializer_list<std::pair<const char*, bool>> options)
{
    std::string text = "#version 300 es\n";
    for (const auto& [name, on] : options) {
        text += std::string("#define ") + name + (on ? " 1\n" : " 0\n");
    }
    return text;
}
} // namespace

std::string ShaderSources::MeshFragment(bool lit, bool linear, bool encodeOutput, bool textured)
{
    return Header({{"LIT", lit}, {"LINEAR", linear}, {"ENCODE_OUTPUT", encodeOutput}, {"TEXTURED", textured}}) +
           R"(precision highp float;
in vec4 vData;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 outColor;
#if LINEAR
// Linear colour space: colours and texels are decoded to linear light before shading (the light
// and ambient colours arrive decoded). ENCODE_OUTPUT then encodes the result back to sRGB (the
// screen); without it the linear values are written (a render texture).
vec3 ToLinear(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 ToGamma(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
#endif
// 1.0 for any finite input, computed from all of vData and vUv so that every program reads the
// same inputs in full (see the header), the untextured ones too: a program that left vUv out
// would need a triangle-setup routine of its own, a JIT compile of 3 to 4 ms in the first frame.
float ReadsAllInputs()
{
    return step(-1e30, vData.x + vData.y + vData.z + vData.w + vUv.x + vUv.y);
}
void main()
{
#if TEXTURED
    vec4 texel = texture(uTexture, vUv);
#else
    // An untextured material samples nothing: a texture read is the dearest step of a pixel on
    // a software rasterizer, and white would not change the colour.
    vec4 texel = vec4(1.0);
#endif
    vec4 color = uColor * texel;
#if LINEAR
    color.rgb = ToLinear(uColor.rgb) * ToLinear(texel.rgb);
#endif
#if LIT
    // Double-sided surfaces are lit from the side seen.
    float diffuse = max(gl_FrontFacing ? vData.x : -vData.x, 0.0);
    color.rgb *= uAmbient + uLightColor * diffuse;
#endif
#if LINEAR && ENCODE_OUTPUT
    color.rgb = ToGamma(color.rgb);
#endif
    color.a *= ReadsAllInputs();
    outColor = color;
}
)";
}

std::string ShaderSources::QuadFragment(bool linearOutput)
{
    return Header({{"LINEAR_OUTPUT", linearOutput}}) + R"(precision highp float;
in vec4 vData;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 outColor;
#if LINEAR_OUTPUT
// Linear colour space into a render texture: the sRGB result is stored as linear light.
vec3 ToLinear(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
#endif
void main()
{
    outColor = vData * texture(uTexture, vUv);
#if LINEAR_OUTPUT
    outColor.rgb = ToLinear(outColor.rgb);
#endif
}
)";
}

} // namespace engine
