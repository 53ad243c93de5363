#include "engine/render/ShaderSources.h"

namespace engine {

const char* ShaderSources::MeshVertex()
{
    return R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModelViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec2 vUv;
void main()
{
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    gl_Position = uModelViewProjection * vec4(aPosition, 1.0);
}
)";
}

const char* ShaderSources::MeshFragment()
{
    return R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform bool uLit;
// The direction the light travels, unit length, world space.
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
// Linear colour space: colours and texels are decoded to linear light before shading (the light
// and ambient colours arrive decoded). uEncodeOutput then encodes the result back to sRGB (the
// screen); without it the linear values are written (a render texture).
uniform bool uLinear;
uniform bool uEncodeOutput;
out vec4 outColor;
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
void main()
{
    vec4 texel = texture(uTexture, vUv);
    vec4 color = uColor * texel;
    if (uLinear) {
        color.rgb = ToLinear(uColor.rgb) * ToLinear(texel.rgb);
    }
    if (uLit) {
        float diffuse = 0.0;
        float len = length(vNormal);
        if (len > 1e-6) {
            vec3 n = vNormal / len;
            // Double-sided surfaces are lit from the side seen.
            if (!gl_FrontFacing) {
                n = -n;
            }
            diffuse = max(dot(n, -uLightDirection), 0.0);
        }
        color.rgb *= uAmbient + uLightColor * diffuse;
    }
    if (uLinear && uEncodeOutput) {
        color.rgb = ToGamma(color.rgb);
    }
    outColor = color;
}
)";
}

const char* ShaderSources::QuadVertex()
{
    return R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main()
{
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";
}

const char* ShaderSources::QuadFragment()
{
    return R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
// Linear colour space into a render texture: the sRGB result is stored as linear light.
uniform bool uLinearOutput;
out vec4 outColor;
vec3 ToLinear(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
void main()
{
    outColor = vColor * texture(uTexture, vUv);
    if (uLinearOutput) {
        outColor.rgb = ToLinear(outColor.rgb);
    }
}
)";
}

} // namespace engine
