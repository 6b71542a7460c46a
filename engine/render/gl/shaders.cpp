/*
 * Holds the GLSL source of the renderer's shaders and turns it into the members of Programs.
 * Shaders that fog their output are assembled from a head, the shared fog functions and a body;
 * the others are whole strings. The interface's programs are built in one call, while the scene's
 * are built one per call, with a counter remembering which comes next. Attribute locations written
 * in the shaders have to agree with the Attribute enum, which the build lists use for the same
 * names.
 */
#include "engine/render/gl/shaders.h"

namespace eng::gl {
namespace {

// Fog as the scene's settings ask: x on/off, y start, z end, w density; the mode picks the
// curve (0 linear, 1 exponential, 2 exponential squared).
constexpr const char* kFogFunctions = R"(
uniform vec4 uFog;
uniform int uFogMode;
uniform vec4 uFogColor;
vec3 ApplyFog(vec3 color, float distance) {
    if (uFog.x < 0.5) return color;
    float f;
    if (uFogMode == 0) f = clamp((distance - uFog.y) / max(uFog.z - uFog.y, 1e-4), 0.0, 1.0);
    else if (uFogMode == 1) f = 1.0 - exp(-uFog.w * distance);
    else { float d = uFog.w * distance; f = 1.0 - exp(-d * d); }
    return mix(color, uFogColor.rgb, f);
}
)";

// Passes on the world-space offset from the camera instead of a distance, because the fragment
// stage needs its length for fog and its direction for the depth mode.
constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec3 uCameraPosition;
out vec3 vNormal;
out vec4 vColor;
out vec3 vFromCamera;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vNormal = normalize(uNormalMatrix * aNormal);
    vColor = aColor;
    vFromCamera = world.xyz - uCameraPosition;
    gl_Position = uViewProj * world;
}
)";

// Ends before main so that the fog functions can follow it. GLSL wants the version line first and
// ApplyFog declared before it is used.
constexpr const char* kMeshFragmentHead = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec3 vFromCamera;
uniform vec4 uColor;
uniform int uShading;   // 0 lit, 1 unlit, 2 view-space normals, 3 depth
uniform vec3 uLightDirection;
uniform vec4 uLightColor;
uniform vec4 uAmbient;
uniform mat3 uViewRotation;
uniform float uFarClip;
out vec4 fragColor;
)";

// The normals and depth modes return early, so neither material colour nor fog alters the values
// they write. Depth is the distance along the view axis over the far clip: 25 units ahead with a
// far clip of 100 gives 0.25. In lit mode a surface facing the sun gets 1.0, one edge-on to it
// 0.15, and the light reaches zero at a dot product of about -0.18. The normal is normalised again
// because interpolation shortens it.
constexpr const char* kMeshFragmentBody = R"(
void main() {
    vec3 n = normalize(vNormal);
    if (uShading == 2) {
        // z towards the viewer, as normals textures keep them: faces turned to the camera
        // are blue.
        vec3 v = normalize(uViewRotation * n);
        fragColor = vec4(vec3(v.x, v.y, -v.z) * 0.5 + 0.5, 1.0);
        return;
    }
    if (uShading == 3) {
        float d = clamp((uViewRotation * vFromCamera).z / max(uFarClip, 1e-4), 0.0, 1.0);
        fragColor = vec4(vec3(d), 1.0);
        return;
    }
    vec4 albedo = uColor * vColor;
    vec3 lit = albedo.rgb;
    if (uShading == 0) {
        // Slightly wrapped light: faces turned a little from the sun still catch some.
        float d = dot(n, -uLightDirection);
        float wrapped = clamp(d * 0.85 + 0.15, 0.0, 1.0);
        lit = albedo.rgb * (uAmbient.rgb + uLightColor.rgb * wrapped);
    }
    fragColor = vec4(ApplyFog(lit, length(vFromCamera)), albedo.a);
}
)";

// Pushes each vertex outwards on screen along its smoothed normal. Clip space is 2 units across
// the viewport, so 3 pixels at 800 wide is 6 / 800 = 0.0075, and multiplying by clip.w cancels the
// later perspective divide. The direction is scaled by the viewport first so that it is measured
// in pixels, not in stretched clip units. A normal pointing along the view has no screen
// direction, and the length test keeps it from being normalised.
constexpr const char* kHullVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec3 aSmoothNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec2 uViewport;   // pixels
uniform float uWidth;     // pixels
uniform vec3 uCameraPosition;
out vec3 vFromCamera;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec4 clip = uViewProj * world;
    vec3 n = normalize(mat3(uModel) * aSmoothNormal);
    vec2 towards = (uViewProj * vec4(n, 0.0)).xy * uViewport;
    if (dot(towards, towards) > 1e-12) {
        // A constant width in pixels whatever the distance.
        clip.xy += normalize(towards) * (uWidth * 2.0) / uViewport * clip.w;
    }
    vFromCamera = world.xyz - uCameraPosition;
    gl_Position = clip;
}
)";

constexpr const char* kHullFragmentHead = R"(#version 330 core
in vec3 vFromCamera;
uniform vec4 uColor;
out vec4 fragColor;
)";

// Fog changes only the outline's colour; its alpha passes through as set.
constexpr const char* kHullFragmentBody = R"(
void main() { fragColor = vec4(ApplyFog(uColor.rgb, length(vFromCamera)), uColor.a); }
)";

// Needs no vertex data, only a draw of three vertices. Ids 0, 1 and 2 give p = (0,0), (2,0) and
// (0,2), so the corners land at (-1,-1), (3,-1) and (-1,3), and vUv runs from 0 to 1 over the
// visible part.
constexpr const char* kFullScreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    // One triangle covering the viewport.
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Unprojects the pixel's point on the far plane and takes the direction to it from the camera;
// only its height picks the colour. The 0.6 power makes the gradient change fastest near the
// horizon: a height of 0.25 is already about 0.44 of the way to the top colour. Below the horizon
// the height is negated, since pow is undefined for a negative base.
constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vUv;
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPosition;
uniform vec4 uTop;
uniform vec4 uHorizon;
uniform vec4 uBottom;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProj * vec4(vUv * 2.0 - 1.0, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
    float h = dir.y;
    vec3 c = h >= 0.0 ? mix(uHorizon.rgb, uTop.rgb, pow(h, 0.6)) : mix(uHorizon.rgb, uBottom.rgb, pow(-h, 0.6));
    fragColor = vec4(c, 1.0);
}
)";

// There is no model matrix: positions arrive already placed in the space that uMatrix and
// uCameraPosition are given in.
constexpr const char* kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 5) in vec2 aParams;
uniform mat4 uMatrix;
uniform vec3 uCameraPosition;
out vec2 vUv;
out vec4 vColor;
out vec2 vParams;
out vec3 vFromCamera;
void main() {
    vUv = aUv;
    vColor = aColor;
    vParams = aParams;
    vFromCamera = aPosition - uCameraPosition;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

constexpr const char* kSpriteFragmentHead = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vParams;
in vec3 vFromCamera;
uniform sampler2D uTexture;
out vec4 fragColor;
)";

constexpr const char* kSpriteFragmentBody = R"(
void main() {
    vec4 t = texture(uTexture, vUv);
    vec4 c;
    if (vParams.x > 0.5) {
        // A glyph's distance field: 0.5 on the outline, moved out by the outline width.
        float d = t.a;
        float w = max(fwidth(d) * 0.75, 1e-4);
        float edge = 0.5 - vParams.y;
        c = vec4(vColor.rgb, vColor.a * smoothstep(edge - w, edge + w, d));
    } else {
        c = vColor * t;
    }
    fragColor = vec4(ApplyFog(c.rgb, length(vFromCamera)), c.a);
}
)";

// Blurs along one direction per draw, so a blur in both axes takes two. The centre weight plus
// twice the other four comes to 1, which keeps the brightness unchanged.
constexpr const char* kFilterFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec2 uStep;   // one tap apart, in uv; zero copies
uniform vec4 uSource; // the part of the texture read: x, y, width, height in uv
out vec4 fragColor;
void main() {
    vec2 uv = uSource.xy + vUv * uSource.zw;
    const float w[5] = float[](0.2270270, 0.1945946, 0.1216216, 0.0540540, 0.0162162);
    vec4 sum = texture(uTexture, uv) * w[0];
    for (int i = 1; i < 5; ++i) {
        sum += texture(uTexture, uv + uStep * float(i)) * w[i];
        sum += texture(uTexture, uv - uStep * float(i)) * w[i];
    }
    fragColor = uStep == vec2(0.0) ? texture(uTexture, uv) : sum;
}
)";

constexpr const char* kPresentFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv);
}
)";

// The first part has to be the one holding the version line.
std::string Join(const char* a, const char* b, const char* c) { return std::string(a) + b + c; }

}  // namespace

// The loop ends because each successful call moves the scene counter on by one; the first failure
// stops it and leaves the programs built so far in place.
bool Programs::Build(const Api& gl, std::string* error) {
    if (!BuildInterface(gl, error)) return false;
    while (!SceneBuilt()) {
        if (!BuildNextScene(gl, error)) return false;
    }
    return true;
}

bool Programs::BuildInterface(const Api& gl, std::string* error) {
    const std::vector<std::pair<GLuint, const char*>> spriteAttributes = {
        {kPosition, "aPosition"}, {kUv, "aUv"}, {kColor, "aColor"}, {kParams, "aParams"}};
    sprite = Program::Build(gl, "sprite", kSpriteVertex,
                            Join(kSpriteFragmentHead, kFogFunctions, kSpriteFragmentBody),
                            spriteAttributes, error);
    // Stopping here leaves the sprite program's failure in the error text.
    if (!sprite) return false;
    present = Program::Build(gl, "present", kFullScreenVertex, kPresentFragment, {}, error);
    return static_cast<bool>(present);
}

// The counter moves only after a success, so a call after a failure tries the same program again.
// A new scene program needs both a case here and a higher kScenePrograms: with the constant raised
// alone, the default case would report success without advancing and the loop in Build would not
// end.
bool Programs::BuildNextScene(const Api& gl, std::string* error) {
    // One list serves both the mesh and the outline shaders, though neither declares all four
    // names.
    const std::vector<std::pair<GLuint, const char*>> meshAttributes = {
        {kPosition, "aPosition"},
        {kNormal, "aNormal"},
        {kColor, "aColor"},
        {kSmoothNormal, "aSmoothNormal"}};
    Program* built = nullptr;
    switch (scene_built_) {
        case 0:
            mesh = Program::Build(gl, "mesh", kMeshVertex,
                                  Join(kMeshFragmentHead, kFogFunctions, kMeshFragmentBody),
                                  meshAttributes, error);
            built = &mesh;
            break;
        case 1:
            hull = Program::Build(gl, "outline", kHullVertex,
                                  Join(kHullFragmentHead, kFogFunctions, kHullFragmentBody),
                                  meshAttributes, error);
            built = &hull;
            break;
        case 2:
            sky = Program::Build(gl, "sky", kFullScreenVertex, kSkyFragment, {}, error);
            built = &sky;
            break;
        case 3:
            filter = Program::Build(gl, "filter", kFullScreenVertex, kFilterFragment, {}, error);
            built = &filter;
            break;
        default: return true;
    }
    // Tests the member that the chosen case has just assigned.
    if (!*built) return false;
    ++scene_built_;
    return true;
}

}  // namespace eng::gl
