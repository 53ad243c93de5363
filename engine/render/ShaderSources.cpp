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
out vec4 outColor;
void main()
{
    vec4 color = uColor * texture(uTexture, vUv);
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
out vec4 outColor;
void main()
{
    outColor = vColor * texture(uTexture, vUv);
}
)";
}

} // namespace engine
