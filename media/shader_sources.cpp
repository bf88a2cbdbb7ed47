// The GLSL 1.10 sources of the five model programs. Each is one shared body
// specialised by its defines: LIT or ENV, and NMAP, SMAP for the maps.
#include "media/shaders.h"

#include <cstddef>
#include <initializer_list>

namespace {

// Assembles the vertex and fragment GLSL texts of the model programs at compile time. ShaderJoin
// puts a line of defines in front of shared bodies, and the ShaderSources table hands the finished
// texts to the code that builds programs. A fragment text is joined in a fixed order:
// declarations, then surface_normal, then main, because each part uses names declared before it.
// The vertex body writes the varyings that the fragment bodies read, so a varying changed in one
// must change in the other under the same define. MAX_BONE sizes the bone uniform arrays and has
// to equal ShaderMaxBones, the limit to which ShaderSetBones clamps.
#define SHADER_HEAD "#define MAX_BONE 10\n"

// Texture coordinate set 1 carries the tangent, set 2 four bone weights and set 3 four bone
// indices. Each bone rotates the vertex about its centre and then adds its translation, and the
// weighted results are summed without dividing by the total, so the weights must add up to 1.
// Light 0 is taken as directional, since its w is ignored. The two ambient products can push alpha
// past 1, for instance 1 + 1 = 2, hence the min.
constexpr char ShaderVertexBody[] = R"(
uniform int nbones;
uniform vec3 bone_c[MAX_BONE];
uniform vec3 bone_t[MAX_BONE];
uniform mat3 bone_r[MAX_BONE];
varying vec3 normal;
varying vec3 viewer;
#ifdef NMAP
varying vec3 tangent;
#endif
#ifdef LIT
varying vec3 light;
varying vec4 diffuse;
varying vec4 ambient;
#endif
#ifdef ENV
varying vec4 color;
#endif

void regular_transform()
{
    normal = normalize(gl_NormalMatrix * gl_Normal);
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    viewer = eye.xyz / eye.w;
    gl_Position = ftransform();
#ifdef NMAP
    tangent = normalize(gl_NormalMatrix * gl_MultiTexCoord1.xyz);
#endif
}

void bone_transform()
{
    vec3 p = vec3(0.0);
    vec3 n = vec3(0.0);
#ifdef NMAP
    vec3 t = vec3(0.0);
#endif
    for (int i = 0; i < 4; ++i) {
        float w = gl_MultiTexCoord2[i];
        // A bad index in a model file must not read outside the table.
        int b = int(clamp(gl_MultiTexCoord3[i], 0.0, float(MAX_BONE - 1)));
        p += w * (bone_r[b] * (gl_Vertex.xyz - bone_c[b]) + bone_t[b]);
        n += w * (bone_r[b] * gl_Normal);
#ifdef NMAP
        t += w * (bone_r[b] * gl_MultiTexCoord1.xyz);
#endif
    }
    viewer = (gl_ModelViewMatrix * vec4(p, 1.0)).xyz;
    normal = normalize(gl_NormalMatrix * n);
#ifdef NMAP
    tangent = normalize(gl_NormalMatrix * t);
#endif
    gl_Position = gl_ModelViewProjectionMatrix * vec4(p, 1.0);
}

void main()
{
    if (nbones == 0)
        regular_transform();
    else
        bone_transform();
#ifdef LIT
    light = normalize(gl_LightSource[0].position.xyz);
    diffuse = gl_FrontMaterial.diffuse * gl_LightSource[0].diffuse;
    ambient = gl_FrontMaterial.ambient * gl_LightSource[0].ambient + gl_LightModel.ambient * gl_FrontMaterial.ambient;
    ambient.a = min(ambient.a, 1.0);
    gl_TexCoord[0] = gl_MultiTexCoord0;
#endif
#ifdef ENV
    color = gl_Color;
#ifdef NMAP
    gl_TexCoord[0] = gl_MultiTexCoord0;
#endif
#endif
}
)";

// Needs the varying normal declared by the part in front of it. The interpolated tangent is made
// perpendicular to the normal again before the cross product, because interpolation spoils the
// right angle. A texel of (0.5, 0.5, 1) unpacks to (0, 0, 1) and so gives back the plain normal.
constexpr char ShaderNormalMapBody[] = R"(
#ifdef NMAP
uniform sampler2D nmap;
varying vec3 tangent;

vec3 surface_normal()
{
    vec3 n = normalize(normal);
    vec3 t = normalize(tangent - n * dot(n, tangent));
    vec3 b = cross(n, t);
    return normalize(mat3(t, b, n) * (texture2D(nmap, gl_TexCoord[0].st).rgb * 2.0 - 1.0));
}
#else
vec3 surface_normal() { return normalize(normal); }
#endif
)";

// The constant is -1 / ln 2, which turns the exp2 of the fog formula into a power of e.
constexpr char ShaderLitFragmentBody[] = R"(
uniform sampler2D tex;
#ifdef SMAP
uniform sampler2D smap;
#endif
varying vec3 normal;
varying vec3 viewer;
varying vec3 light;
varying vec4 diffuse;
varying vec4 ambient;
const float neglog2inv = -1.4426950408889634;
)";

// Alpha starts from the ambient term, as light is added to rgb only. The highlight is added after
// the texture multiply, so the texture does not tint it, and fog comes last to cover both. With a
// specular map, alpha 254/255 gives exponent 127.62 and is used, while alpha 1 gives 128.125,
// passes the threshold and selects the material's shininess. Fog density 0 makes the factor 1,
// which leaves the colour unchanged.
constexpr char ShaderLitFragmentMain[] = R"(
void main()
{
    vec4 colour = ambient;
    vec3 n = surface_normal();
    float ndl = dot(n, light);
    float rdl = max(dot(reflect(normalize(viewer), n), light), 0.0);
    if (ndl < 0.0) {
        ndl = 0.0;
        rdl = 0.0;
    }
    colour.rgb += diffuse.rgb * ndl;
    colour *= texture2D(tex, gl_TexCoord[0].st);
#ifdef SMAP
    vec4 s = texture2D(smap, gl_TexCoord[0].st);
    vec3 specular = s.rgb;
    float exponent = s.a * 128.0 + 0.125;
    if (exponent >= 127.875)
        exponent = gl_FrontMaterial.shininess;
#else
    vec3 specular = gl_FrontMaterial.specular.rgb;
    float exponent = gl_FrontMaterial.shininess;
#endif
    // pow(0, 0) is undefined; an unlit point has no highlight.
    float highlight = rdl > 0.0 ? pow(rdl, exponent) : 0.0;
    colour.rgb += specular * gl_LightSource[0].specular.rgb * highlight;
    float z = gl_FragCoord.z / gl_FragCoord.w;
    float fogfactor = clamp(exp2(neglog2inv * gl_Fog.density * z), 0.0, 1.0);
    colour.rgb = mix(gl_Fog.color.rgb, colour.rgb, fogfactor);
    gl_FragColor = colour;
}
)";

// The constant is 1 / (2 pi); it scales an angle of up to pi to a radius of up to 0.5 in the map.
constexpr char ShaderEnvFragmentBody[] = R"(
uniform sampler2D tex;
uniform mat3 envmat;
varying vec3 normal;
varying vec3 viewer;
varying vec4 color;
const float pi_inv_half = 0.15915494309189535;
)";

// The angle from the vertical becomes the distance from the map's centre: straight up samples
// (0.5, 0.5), and the horizontal direction (1, 0, 0) has angle pi / 2, radius 0.25 and samples
// (0.75, 0.5).
constexpr char ShaderEnvFragmentMain[] = R"(
void main()
{
    vec3 n = surface_normal();
    vec3 v = normalize(envmat * reflect(viewer, n));
    // Straight up or down has no horizontal direction; rounding must not
    // take acos out of its domain.
    vec2 across = length(v.xz) > 0.0 ? normalize(v.xz) : vec2(0.0);
    vec2 at = across * acos(clamp(v.y, -1.0, 1.0)) * pi_inv_half + 0.5;
    gl_FragColor = texture2D(tex, at) * color;
}
)";

// A struct around the array, because a function cannot return a bare array.
template <size_t N> struct ShaderText {
    char text[N];
};

// Joins the parts of a source at compile time.
template <size_t... Sizes> constexpr auto ShaderJoin(const char (&... parts)[Sizes])
{
    // Each size counts its own terminator, so these are dropped and a single one added: "ab" and
    // "cde" have sizes 3 and 4 and need 2 + 3 + 1 = 6.
    ShaderText<((Sizes - 1) + ... + 1)> joined{};
    size_t at = 0;
    for (const char* part : {parts...}) {
        for (size_t i = 0; part[i]; ++i)
            joined.text[at++] = part[i];
    }
    joined.text[at] = 0;
    return joined;
}

constexpr auto LitVertex = ShaderJoin(SHADER_HEAD "#define LIT\n", ShaderVertexBody);
constexpr auto LitFragment =
    ShaderJoin(SHADER_HEAD "#define LIT\n", ShaderLitFragmentBody, ShaderNormalMapBody, ShaderLitFragmentMain);
constexpr auto EnvVertex = ShaderJoin(SHADER_HEAD "#define ENV\n", ShaderVertexBody);
constexpr auto EnvFragment =
    ShaderJoin(SHADER_HEAD "#define ENV\n", ShaderEnvFragmentBody, ShaderNormalMapBody, ShaderEnvFragmentMain);
constexpr auto NormLitVertex = ShaderJoin(SHADER_HEAD "#define LIT\n#define NMAP\n", ShaderVertexBody);
constexpr auto NormLitFragment = ShaderJoin(SHADER_HEAD "#define LIT\n#define NMAP\n", ShaderLitFragmentBody,
                                            ShaderNormalMapBody, ShaderLitFragmentMain);
constexpr auto NormEnvVertex = ShaderJoin(SHADER_HEAD "#define ENV\n#define NMAP\n", ShaderVertexBody);
constexpr auto NormEnvFragment = ShaderJoin(SHADER_HEAD "#define ENV\n#define NMAP\n", ShaderEnvFragmentBody,
                                            ShaderNormalMapBody, ShaderEnvFragmentMain);
// The vertex body has no SMAP test, so this compiles to the same shader as NormLitVertex.
constexpr auto NormSpecLitVertex =
    ShaderJoin(SHADER_HEAD "#define LIT\n#define NMAP\n#define SMAP\n", ShaderVertexBody);
constexpr auto NormSpecLitFragment = ShaderJoin(SHADER_HEAD "#define LIT\n#define NMAP\n#define SMAP\n",
                                                ShaderLitFragmentBody, ShaderNormalMapBody, ShaderLitFragmentMain);

} // namespace

// Program n is built from entry n - 1, so the order must follow the ShaderProgram values. The
// pointers stay valid for the whole run because the joined texts are namespace-scope constants.
const ShaderSource ShaderSources[ShaderProgramCount - 1] = {
    {"lit", LitVertex.text, LitFragment.text},
    {"env", EnvVertex.text, EnvFragment.text},
    {"norm_lit", NormLitVertex.text, NormLitFragment.text},
    {"norm_env", NormEnvVertex.text, NormEnvFragment.text},
    {"norm_spec_lit", NormSpecLitVertex.text, NormSpecLitFragment.text},
};
