// The GL back end: OpenGL ES 3.0 (GLSL ES 3.00 shaders, which desktop GL 3.3 with ES 3
// compatibility runs too), on whatever context is current. Every GL call of the
// renderer lives in this file.
//
// Meshes and textures are uploaded on first use and kept, keyed by the asset; a mesh is
// uploaded again when its Version() changes. Entries of assets that are gone are freed
// every few hundred frames. Instances of one camera go to the GPU in one buffer; each
// mesh batch is one glDrawElementsInstanced.

#include "engine/core/log.hpp"
#include "engine/render/render_backend.hpp"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>

namespace engine::detail {

namespace {

// Locations 0 to 3 come from the mesh's own vertex buffer, set up in Upload; 4 to 8 advance once
// per instance and are pointed into the instance buffer by DrawMeshes, so the numbers here and
// there must change together. The four a_model vectors are the columns of the model matrix.
// u_uvTransform holds scale in xy and offset in zw: with scale 2 and offset 0.5, a coordinate of
// 0.25 becomes 1.0.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_model0;
layout(location = 5) in vec4 a_model1;
layout(location = 6) in vec4 a_model2;
layout(location = 7) in vec4 a_model3;
layout(location = 8) in vec4 a_tint;
uniform mat4 u_viewProjection;
uniform vec4 u_uvTransform;
uniform vec4 u_color;
uniform vec3 u_cameraPosition;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    v_normal = mat3(model) * a_normal;
    v_uv = a_uv * u_uvTransform.xy + u_uvTransform.zw;
    v_color = a_color * a_tint * u_color;
    v_world = world.xyz;
    gl_Position = u_viewProjection * world;
}
)";

// One source yields four programs through the LIT and TEXTURED defines that Init passes to Link.
// The normal is normalised again because the model matrix may scale it and interpolation shortens
// it. u_lightDirection points the way the light travels, hence the minus: light going straight
// down gives an upward face a diffuse of 1, while faces turned away clamp to 0 and keep only the
// ambient part. Fog changes the colour but leaves alpha alone.
constexpr const char* kMeshFragment = R"(
precision highp float;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
uniform sampler2D u_texture;
uniform vec3 u_cameraPosition;
uniform vec3 u_lightDirection;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_fogColor;
uniform vec3 u_fog; // start, 1 / (end - start), on
out vec4 o_color;
void main() {
#ifdef TEXTURED
    vec4 albedo = texture(u_texture, v_uv) * v_color;
#else
    vec4 albedo = v_color;
#endif
#ifdef LIT
    vec3 n = normalize(v_normal);
    float diffuse = max(dot(n, -u_lightDirection), 0.0);
    vec3 rgb = albedo.rgb * (u_ambient + u_lightColor * diffuse);
#else
    vec3 rgb = albedo.rgb;
#endif
    // Per pixel: a large quad's corners are far away even where its middle is near.
    float distance = length(v_world - u_cameraPosition);
    float f = clamp((distance - u_fog.x) * u_fog.y, 0.0, 1.0) * u_fog.z;
    o_color = vec4(mix(rgb, u_fogColor, f), albedo.a);
}
)";

// Needs no vertex buffer: vertex ids 0, 1 and 2 give the corners (-1, -1), (3, -1) and (-1, 3), a
// triangle that covers the whole clip square. Each corner is taken back to a world point on the
// far plane, and subtracting the camera position leaves the view direction. Setting z equal to w
// puts the sky at depth 1.0 exactly, which the depth test in DrawSky relies on.
constexpr const char* kSkyVertex = R"(
uniform mat4 u_inverseViewProjection;
uniform vec3 u_cameraPosition;
out vec3 v_direction;
void main() {
    // One triangle over the whole viewport, on the far plane.
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vec4 far = u_inverseViewProjection * vec4(p, 1.0, 1.0);
    v_direction = far.xyz / far.w - u_cameraPosition;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// After normalising, y runs from -1 straight down to 1 straight up and is the blend weight once
// raised to u_sharpness. With a sharpness of 0.5, a direction at y = 0.25 is already half way to
// the top colour. The lower half uses -y because pow is undefined for a negative base.
constexpr const char* kSkyFragment = R"(
precision highp float;
in vec3 v_direction;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_bottom;
uniform float u_sharpness;
out vec4 o_color;
void main() {
    float y = normalize(v_direction).y;
    vec3 c = y >= 0.0 ? mix(u_horizon, u_top, pow(y, u_sharpness))
                      : mix(u_horizon, u_bottom, pow(-y, u_sharpness));
    o_color = vec4(c, 1.0);
}
)";

// There is no model matrix: corners arrive already placed in the space that u_viewProjection
// expects. Location 1 is left out so that position, uv and colour keep the same numbers as in the
// mesh shader; UploadQuads sets up exactly 0, 2 and 3.
constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_viewProjection;
uniform vec3 u_cameraPosition;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_world = a_position;
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// With u_softDot on, the quad shows a round spot instead of a texture. r is 0 in the middle and 1
// at the middle of an edge; alpha stays full up to 0.35, is halved at 0.675 and reaches 0 at 1, so
// the corners, at about 1.41, are fully transparent.
constexpr const char* kQuadFragment = R"(
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
uniform sampler2D u_texture;
uniform vec3 u_cameraPosition;
uniform float u_softDot;
uniform vec3 u_fogColor;
uniform vec3 u_fog;
out vec4 o_color;
void main() {
    vec4 c = v_color;
    if (u_softDot > 0.5) {
        float r = length(v_uv * 2.0 - 1.0);
        c.a *= 1.0 - smoothstep(0.35, 1.0, r);
    } else {
        c *= texture(u_texture, v_uv);
    }
    float f = clamp((length(v_world - u_cameraPosition) - u_fog.x) * u_fog.y, 0.0, 1.0) * u_fog.z;
    o_color = vec4(mix(c.rgb, u_fogColor, f), c.a);
}
)";

// A linked program with its uniform locations, shared by all six shader pairs. A uniform that a
// program lacks or does not use keeps location -1, and GL ignores writes to -1, so UseSceneProgram
// can set light and ambient on the unlit programs without checking.
struct Program {
    GLuint id = 0;
    GLint viewProjection = -1;
    GLint inverseViewProjection = -1;
    GLint cameraPosition = -1;
    GLint uvTransform = -1;
    GLint color = -1;
    GLint texture = -1;
    GLint lightDirection = -1;
    GLint lightColor = -1;
    GLint ambient = -1;
    GLint fogColor = -1;
    GLint fog = -1;
    GLint top = -1;
    GLint horizon = -1;
    GLint bottom = -1;
    GLint sharpness = -1;
    GLint softDot = -1;
};

// Returns the shader, or 0 with the compiler's log in error; 0 is never a valid shader name, so
// callers can test for it. The caller owns the shader it gets back.
GLuint Compile(GLenum type, const char* defines, const char* body, std::string& error) {
    const GLuint shader = glCreateShader(type);
    // The version directive has to come before everything else in GLSL ES 3.00, so it is a
    // separate first part and the shader bodies must not carry their own. The defines follow it
    // and so are in force for the whole body.
    const char* parts[] = {"#version 300 es\n", defines, body};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof info - 1, nullptr, info);
        error = info;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds one program from a shader pair and looks up its uniforms. The same defines go to both
// stages. On failure p.id is 0, nothing stays allocated, and the log names the program by what.
bool Link(Program& p, const char* defines, const char* vs, const char* fs, const char* what) {
    std::string error;
    const GLuint v = Compile(GL_VERTEX_SHADER, defines, vs, error);
    // The fragment shader is not tried once the vertex shader has failed, so error still holds the
    // log of the stage that broke.
    const GLuint f = v ? Compile(GL_FRAGMENT_SHADER, defines, fs, error) : 0;
    if (!v || !f) {
        if (v)
            glDeleteShader(v);
        log::Error("Renderer: the {} shader does not compile: {}", what, error);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    // Attached shaders are only marked for deletion here; GL frees them together with the program,
    // so no shader names need to be kept.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = GL_FALSE;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char info[1024] = {};
        glGetProgramInfoLog(p.id, sizeof info - 1, nullptr, info);
        log::Error("Renderer: the {} shader does not link: {}", what, info);
        glDeleteProgram(p.id);
        // The destructor deletes only programs with a non-zero id, so the deleted name must not
        // stay behind.
        p.id = 0;
        return false;
    }
    // Locations are fixed once a program has linked, so they are looked up here once instead of by
    // name at each draw.
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.viewProjection = at("u_viewProjection");
    p.inverseViewProjection = at("u_inverseViewProjection");
    p.cameraPosition = at("u_cameraPosition");
    p.uvTransform = at("u_uvTransform");
    p.color = at("u_color");
    p.texture = at("u_texture");
    p.lightDirection = at("u_lightDirection");
    p.lightColor = at("u_lightColor");
    p.ambient = at("u_ambient");
    p.fogColor = at("u_fogColor");
    p.fog = at("u_fog");
    p.top = at("u_top");
    p.horizon = at("u_horizon");
    p.bottom = at("u_bottom");
    p.sharpness = at("u_sharpness");
    p.softDot = at("u_softDot");
    return true;
}

// GPU copy of one mesh. The weak pointer does not keep the mesh alive; it lets Upload tell whether
// the entry still belongs to the mesh at that address, and lets Sweep see when the mesh is gone.
// Copies of this struct share the same GL names, and only Release frees them.
struct GpuMesh {
    std::weak_ptr<Mesh> mesh;
    std::uint64_t version = 0;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
};

struct GpuTexture {
    std::weak_ptr<Texture> texture;
    GLuint id = 0;
};

// Interleaved vertex: position, normal, uv, colour.
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    std::uint8_t color[4];
};
// 12 bytes of position, 12 of normal, 8 of uv and 4 of colour, with no padding. The attribute
// pointers in Upload use this size as their stride.
static_assert(sizeof(Vertex) == 36);

// Compares control blocks rather than addresses, because a new mesh can be allocated where a freed
// one used to be and would then find the old entry in the map. The weak pointer keeps the old
// control block allocated, so that one cannot be reused in the meantime. A fresh entry's empty
// pointer matches no live mesh, which makes first use fall through to an upload.
bool SameOwner(const std::weak_ptr<Mesh>& w, const std::shared_ptr<Mesh>& s) {
    return !w.owner_before(s) && !s.owner_before(w) && !w.expired();
}
bool SameOwner(const std::weak_ptr<Texture>& w, const std::shared_ptr<Texture>& s) {
    return !w.owner_before(s) && !s.owner_before(w) && !w.expired();
}

// Interface corners go through the quad program unchanged.
static_assert(sizeof(InterfaceVertex) == sizeof(QuadVertex));
// DrawInterface hands its corners to UploadQuads as raw bytes, and that reads them with QuadVertex
// offsets. A field moved in only one of the two structs stops the build here instead of garbling
// the interface.
static_assert(offsetof(InterfaceVertex, position) == offsetof(QuadVertex, position));
static_assert(offsetof(InterfaceVertex, uv) == offsetof(QuadVertex, uv));
static_assert(offsetof(InterfaceVertex, color) == offsetof(QuadVertex, color));

// Draw calls depend on state left by earlier ones: BeginFrame sets the frame size, BeginCamera
// stores the pass, settings and light, and SetInstances fills the buffer DrawMeshes reads. Each
// draw method sets the depth, cull and blend state it needs, then unbinds its vertex array, turns
// blending off and turns depth writes back on. The context used in Init must be current for every
// call, the destructor included.
class GlBackend final : public RenderBackend {
public:
    // Must succeed before any other method is used. It stops at the first program that fails to
    // link; the GL names not yet created then stay 0, which the glDelete calls ignore.
    bool Init() {
        const GLubyte* version = glGetString(GL_VERSION);
        if (!version) {
            log::Error("Renderer: no current GL context; nothing can be drawn");
            return false;
        }
        // Warm-up: every program is compiled now rather than at its first draw.
        // Untextured variants skip the texture fetch: most of the game is flat colours.
        if (!Link(lit_, "#define LIT\n", kMeshVertex, kMeshFragment, "Standard") ||
            !Link(unlit_, "", kMeshVertex, kMeshFragment, "Unlit") ||
            !Link(litTextured_, "#define LIT\n#define TEXTURED\n", kMeshVertex, kMeshFragment,
                  "Standard") ||
            !Link(unlitTextured_, "#define TEXTURED\n", kMeshVertex, kMeshFragment, "Unlit") ||
            !Link(sky_, "", kSkyVertex, kSkyFragment, "sky") ||
            !Link(quad_, "", kQuadVertex, kQuadFragment, "quad"))
            return false;
        glGenVertexArrays(1, &emptyVao_);
        glGenBuffers(1, &instanceVbo_);
        glGenVertexArrays(1, &quadVao_);
        glGenBuffers(1, &quadVbo_);
        glGenBuffers(1, &quadIbo_);
        const std::uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        // GL's default minifying filter expects mipmaps. This texture has a single level, so
        // without a plain filter it would be incomplete and sample as black instead of white.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // GL keeps an error pending until it is asked for, so a failure in any of the calls above
        // shows up here and fails Init.
        return glGetError() == GL_NO_ERROR;
    }

    ~GlBackend() override {
        for (auto& [key, m] : meshes_)
            Release(m);
        for (auto& [key, t] : textures_)
            glDeleteTextures(1, &t.id);
        for (const Program* p : {&lit_, &unlit_, &litTextured_, &unlitTextured_, &sky_, &quad_})
            if (p->id)
                glDeleteProgram(p->id);
        glDeleteVertexArrays(1, &emptyVao_);
        glDeleteVertexArrays(1, &quadVao_);
        GLuint buffers[] = {instanceVbo_, quadVbo_, quadIbo_};
        glDeleteBuffers(3, buffers);
        glDeleteTextures(1, &white_);
    }

    bool IsNull() const override { return false; }

    // The scissor test and the write masks also apply to glClear, so they are reset first;
    // otherwise a rectangle left from the last camera would limit what gets cleared. The size is
    // kept for DrawInterface and Capture.
    void BeginFrame(int width, int height) override {
        width_ = width;
        height_ = height;
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, width, height);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Sweeping walks both caches, so it runs only on frames 300, 600 and so on. It happens
        // before anything is drawn, so no GpuMesh pointer from Upload is in use when entries are
        // erased.
        if (++frame_ % 300 == 0)
            Sweep();
    }

    void BeginCamera(const CameraPass& pass, const RenderSettings& settings,
                     const FrameLight& light) override {
        pass_ = pass;
        // Only the address is kept, while the pass and the light are copied. The settings must
        // therefore outlive this camera's draws, and a change made to them between draws shows up
        // in the next one.
        settings_ = &settings;
        light_ = light;
        const auto x = static_cast<GLint>(pass.pixelRect.x);
        const auto y = static_cast<GLint>(pass.pixelRect.y);
        const auto w = static_cast<GLsizei>(pass.pixelRect.width);
        const auto h = static_cast<GLsizei>(pass.pixelRect.height);
        glViewport(x, y, w, h);
        glScissor(x, y, w, h);
        // glClear ignores the viewport but obeys the scissor rectangle, so this must be on before
        // the clear below for a camera covering part of the frame to leave the rest alone.
        glEnable(GL_SCISSOR_TEST);
        GLbitfield clear = 0;
        if (pass.clear == CameraClear::Sky || pass.clear == CameraClear::SolidColor) {
            // Under a sky the colour clear only matters where the sky does not reach.
            glClearColor(pass.background.r, pass.background.g, pass.background.b, 1.0f);
            clear |= GL_COLOR_BUFFER_BIT;
        }
        if (pass.clear != CameraClear::Nothing)
            clear |= GL_DEPTH_BUFFER_BIT;
        // A depth clear does nothing while depth writes are masked off.
        glDepthMask(GL_TRUE);
        if (clear)
            glClear(clear);
    }

    // Replaces the instances of the previous call. MeshBatch::first and count index into this
    // span, so it has to be called before the DrawMeshes that uses it.
    void SetInstances(std::span<const InstanceData> instances) override {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        const auto bytes = static_cast<GLsizeiptr>(instances.size_bytes());
        if (bytes > instanceCapacity_) {
            // At least doubling keeps reallocations rare as the scene grows: from 1000 bytes, a
            // need of 1200 gives 2000, while a need of 5000 gives 5000. The buffer never shrinks.
            instanceCapacity_ = std::max<GLsizeiptr>(bytes, instanceCapacity_ * 2);
            glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);
        } else if (bytes > 0) {
            // Orphan the old contents so the driver need not wait for last frame's draws.
            glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);
        }
        if (bytes > 0)
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances.data());
    }

    // Draws the batches in the order given, with no sorting here. Transparent batches are tested
    // against depth but do not write it, so the caller's order decides how they blend with each
    // other and with the opaque ones.
    void DrawMeshes(std::span<const MeshBatch> batches) override {
        if (batches.empty())
            return;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Meshes wind their front faces clockwise (a left-handed world).
        glFrontFace(GL_CW);
        // Starts at null in every call, so the first batch always sends the camera, light and fog
        // uniforms again; they may have changed since the last call. After that they are sent only
        // when the program switches.
        const Program* current = nullptr;
        for (const MeshBatch& b : batches) {
            const bool transparent = IsTransparent(b.shader);
            const bool lit =
                b.shader == ShaderKind::Standard || b.shader == ShaderKind::Transparent;
            const bool textured = b.material->mainTexture && b.material->mainTexture->Width() > 0;
            const Program& p =
                lit ? (textured ? litTextured_ : lit_) : (textured ? unlitTextured_ : unlit_);
            if (&p != current) {
                current = &p;
                UseSceneProgram(p);
            }
            if (transparent) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            // This may upload, which changes the bound vertex array and buffers, so the mesh's
            // vertex array is bound only further down. The same goes for TextureOf and the bound
            // texture.
            GpuMesh* gpu = Upload(*b.mesh);
            if (!gpu)
                continue;
            const Material& m = *b.material;
            glUniform4f(p.color, m.color.r, m.color.g, m.color.b, m.color.a);
            glUniform4f(p.uvTransform, m.textureScale.x, m.textureScale.y, m.textureOffset.x,
                        m.textureOffset.y);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, TextureOf(m.mainTexture));
            glBindVertexArray(gpu->vao);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            // ES 3.0 has no draw call that starts at a given instance, so the batch's first
            // instance is reached by moving the attribute pointers. Each glVertexAttribPointer
            // records the buffer bound at that moment, hence the bind just above. The code relies
            // on InstanceData starting with the matrix as four 16-byte columns, followed by the
            // tint at byte 64.
            const std::size_t base = static_cast<std::size_t>(b.first) * sizeof(InstanceData);
            for (int c = 0; c < 4; ++c)
                glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                      reinterpret_cast<const void*>(base + c * 16));
            glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<const void*>(base + 64));
            const Mesh::SubMesh& sub = (*b.mesh)->SubMeshes()[b.subMesh];
            glDrawElementsInstanced(
                GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                reinterpret_cast<const void*>(sub.firstIndex * sizeof(std::uint32_t)),
                static_cast<GLsizei>(b.count));
        }
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    void DrawSky(const CameraPass& pass, const Sky& sky) override {
        glUseProgram(sky_.id);
        glUniformMatrix4fv(sky_.inverseViewProjection, 1, GL_FALSE,
                           pass.inverseViewProjection.data());
        glUniform3f(sky_.cameraPosition, pass.position.x, pass.position.y, pass.position.z);
        glUniform3f(sky_.top, sky.topColor.r, sky.topColor.g, sky.topColor.b);
        glUniform3f(sky_.horizon, sky.horizonColor.r, sky.horizonColor.g, sky.horizonColor.b);
        glUniform3f(sky_.bottom, sky.bottomColor.r, sky.bottomColor.g, sky.bottomColor.b);
        // The shader raises the height to this power, so a larger exponent gives a smaller power
        // and lets the top colour reach further down: an exponent of 2 becomes 0.5. Zero or
        // negative exponents fall back to a linear blend.
        glUniform1f(sky_.sharpness, sky.exponent > 0.0f ? 1.0f / sky.exponent : 1.0f);
        // Drawn after the opaque meshes, only where the depth buffer is still clear.
        glEnable(GL_DEPTH_TEST);
        // The sky lies at depth 1.0, the same value a cleared depth buffer holds, so a strict
        // less-than test would reject it everywhere.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        // The triangle winds counter-clockwise, which the clockwise front-face setting of
        // DrawMeshes would treat as a back face and cull.
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
    }

    // Draws world-space quads of four vertices each, all uploaded at once, with firstQuad and
    // quadCount counting quads rather than vertices. Uses the camera and fog of the last
    // BeginCamera.
    void DrawQuads(std::span<const QuadBatch> batches,
                   std::span<const QuadVertex> vertices) override {
        if (vertices.empty())
            return;
        UploadQuads(vertices.data(), static_cast<GLsizeiptr>(vertices.size_bytes()),
                    vertices.size() / 4);

        glUseProgram(quad_.id);
        glUniformMatrix4fv(quad_.viewProjection, 1, GL_FALSE, pass_.viewProjection.data());
        glUniform3f(quad_.cameraPosition, pass_.position.x, pass_.position.y, pass_.position.z);
        SetFog(quad_);
        glUniform1i(quad_.texture, 0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Quads are hidden by nearer opaque meshes but do not write depth, so overlapping ones
        // blend instead of cutting each other off.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        for (const QuadBatch& b : batches) {
            if (b.quadCount == 0)
                continue;
            if (b.blend == BillboardBlend::Additive)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // A batch without a texture is drawn as the soft dot, so the white texture bound for
            // it below is never sampled.
            glUniform1f(quad_.softDot, b.texture ? 0.0f : 1.0f);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, b.texture ? TextureOf(b.textureRef) : white_);
            // Six 4-byte indices per quad: a batch starting at quad 3 begins 72 bytes into the
            // index buffer.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<std::size_t>(b.firstQuad) * 6 *
                                                         sizeof(std::uint32_t)));
        }
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    // Shares the program and buffers of DrawQuads but takes its own matrix. World-space interfaces
    // keep the camera's viewport and are hidden by nearer geometry; the others ignore depth and
    // cover the whole frame, whatever rectangle the camera has.
    void DrawInterface(const Matrix4x4& viewProjection, bool worldSpace,
                       std::span<const InterfaceBatch> batches,
                       std::span<const InterfaceVertex> vertices) override {
        if (vertices.empty() || batches.empty())
            return;
        UploadQuads(vertices.data(), static_cast<GLsizeiptr>(vertices.size_bytes()),
                    vertices.size() / 4);
        glUseProgram(quad_.id);
        glUniformMatrix4fv(quad_.viewProjection, 1, GL_FALSE, viewProjection.data());
        glUniform3f(quad_.cameraPosition, 0.0f, 0.0f, 0.0f);
        glUniform3f(quad_.fogColor, 0.0f, 0.0f, 0.0f);
        glUniform3f(quad_.fog, 0.0f, 1.0f, 0.0f); // no fog on the interface
        glUniform1f(quad_.softDot, 0.0f);
        glUniform1i(quad_.texture, 0);
        Rect area = pass_.pixelRect;
        if (worldSpace) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
            glViewport(0, 0, width_, height_);
            area = {0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)};
        }
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // The frame keeps an opaque alpha, so screenshots show what the screen shows.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_SCISSOR_TEST);
        for (const InterfaceBatch& b : batches) {
            // A batch reaching past the uploaded corners is skipped, since its indices would read
            // outside the vertex data. With 16 vertices there are 4 quads, so a batch of 3
            // starting at quad 2 is dropped.
            if (b.quadCount == 0 ||
                static_cast<std::size_t>(b.firstQuad) + b.quadCount > vertices.size() / 4)
                continue;
            Rect clip = area;
            if (b.clipped) {
                // The clip rectangle is rounded outwards so that partly covered pixels stay
                // visible: x = 10.4 with width 20.2 ends at 30.6 and becomes 10 to 31. It is then
                // cut to the drawable area, and a batch with nothing left is skipped, which also
                // keeps negative sizes away from glScissor.
                const float x0 = std::max(area.x, std::floor(b.clip.x));
                const float y0 = std::max(area.y, std::floor(b.clip.y));
                const float x1 = std::min(area.x + area.width, std::ceil(b.clip.x + b.clip.width));
                const float y1 =
                    std::min(area.y + area.height, std::ceil(b.clip.y + b.clip.height));
                if (x1 <= x0 || y1 <= y0)
                    continue;
                clip = Rect::MinMaxRect(x0, y0, x1, y1);
            }
            glScissor(static_cast<GLint>(clip.x), static_cast<GLint>(clip.y),
                      static_cast<GLsizei>(clip.width), static_cast<GLsizei>(clip.height));
            glActiveTexture(GL_TEXTURE0);
            // The quad shader multiplies by the texture, so plain coloured batches sample white
            // and keep their vertex colour.
            glBindTexture(GL_TEXTURE_2D, b.texture ? TextureOf(b.texture) : white_);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<std::size_t>(b.firstQuad) * 6 *
                                                         sizeof(std::uint32_t)));
        }
        // Puts the camera's scissor, and below it the viewport, back so that later draws of the
        // same camera stay inside its rectangle.
        glScissor(static_cast<GLint>(pass_.pixelRect.x), static_cast<GLint>(pass_.pixelRect.y),
                  static_cast<GLsizei>(pass_.pixelRect.width),
                  static_cast<GLsizei>(pass_.pixelRect.height));
        if (!worldSpace)
            glViewport(static_cast<GLint>(pass_.pixelRect.x), static_cast<GLint>(pass_.pixelRect.y),
                       static_cast<GLsizei>(pass_.pixelRect.width),
                       static_cast<GLsizei>(pass_.pixelRect.height));
        glBindVertexArray(0);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    void EndFrame() override {
        glDisable(GL_SCISSOR_TEST);
        // Hands the queued commands to the driver without waiting for them to finish. Presenting
        // the frame is not done here.
        glFlush();
    }

    // Reads the whole frame at the size given to the last BeginFrame, as tightly packed RGBA rows.
    // Waits for the GPU to finish the frame's drawing. On failure rgba has already been resized,
    // so its contents must not be used.
    bool Capture(std::vector<std::uint8_t>& rgba, int& width, int& height) override {
        width = width_;
        height = height_;
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        rgba.resize(row * static_cast<std::size_t>(height));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        if (glGetError() != GL_NO_ERROR) {
            log::Error("Renderer: the frame could not be read back");
            return false;
        }
        // GL reads the bottom row first; images start at the top.
        std::vector<std::uint8_t> swap(row);
        // Swaps rows from both ends towards the middle. With 5 rows, 0 swaps with 4 and 1 with 3,
        // while row 2 is already in place.
        for (int y = 0; y < height / 2; ++y) {
            std::uint8_t* a = rgba.data() + static_cast<std::size_t>(y) * row;
            std::uint8_t* b = rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
            std::memcpy(swap.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, swap.data(), row);
        }
        return true;
    }

private:
    void SetFog(const Program& p) {
        const RenderSettings& s = *settings_;
        const float range = s.fogEnd - s.fogStart;
        glUniform3f(p.fogColor, s.fogColor.r, s.fogColor.g, s.fogColor.b);
        // Sends the reciprocal so the shader multiplies instead of dividing per pixel. With start
        // 60 and end 400 the factor is 1/340, so a point 230 metres away is half fogged. An end at
        // or before the start would give a zero or negative range; the large factor turns that
        // into a sharp edge at fogStart.
        glUniform3f(p.fog, s.fogStart, range > 0.0f ? 1.0f / range : 1e6f, s.fog ? 1.0f : 0.0f);
    }

    // Uniform values belong to each program, so everything the scene shares has to be sent again
    // whenever the program changes. Needs the state stored by BeginCamera.
    void UseSceneProgram(const Program& p) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, pass_.viewProjection.data());
        glUniform3f(p.cameraPosition, pass_.position.x, pass_.position.y, pass_.position.z);
        glUniform1i(p.texture, 0);
        const Vector3 d = light_.direction.Normalized();
        glUniform3f(p.lightDirection, d.x, d.y, d.z);
        glUniform3f(p.lightColor, light_.color.r, light_.color.g, light_.color.b);
        const Color a = settings_->ambientColor * settings_->ambientIntensity;
        glUniform3f(p.ambient, a.r, a.g, a.b);
        SetFog(p);
    }

    // Streams quad corners (QuadVertex layout) into the quad buffer and binds the quad
    // vertex array with its attributes and indices.
    void UploadQuads(const void* data, GLsizeiptr bytes, std::size_t quads) {
        // The quad vertex array stays bound on return, since the callers draw straight from it and
        // unbind it afterwards. It also has to be bound before the index buffer is touched,
        // because the element buffer binding is stored in the vertex array.
        glBindVertexArray(quadVao_);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
        if (bytes > quadCapacity_)
            quadCapacity_ = std::max<GLsizeiptr>(bytes, quadCapacity_ * 2);
        // Orphan the old contents so the driver need not wait for earlier draws.
        glBufferData(GL_ARRAY_BUFFER, quadCapacity_, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
        if (quads > quadIndexQuads_)
            GrowQuadIndices(quads);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<const void*>(offsetof(QuadVertex, position)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<const void*>(offsetof(QuadVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex),
                              reinterpret_cast<const void*>(offsetof(QuadVertex, color)));
    }

    // The index pattern is the same for any quads, so it is built once for a growing count and
    // reused by each draw. The whole buffer is rebuilt on growth, at least doubling in size.
    void GrowQuadIndices(std::size_t quads) {
        quadIndexQuads_ = std::max(quads, quadIndexQuads_ * 2);
        std::vector<std::uint32_t> idx(quadIndexQuads_ * 6);
        for (std::size_t q = 0; q < quadIndexQuads_; ++q) {
            const auto b = static_cast<std::uint32_t>(q * 4);
            // Two triangles that share the diagonal from corner 0 to corner 2: quad 1 gets 4, 5, 6
            // and 4, 6, 7. The four corners must therefore be given in order around the edge.
            const std::uint32_t tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            std::copy(std::begin(tri), std::end(tri),
                      idx.begin() + static_cast<std::ptrdiff_t>(q * 6));
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                     GL_STATIC_DRAW);
    }

    // Returns the GPU copy of a mesh, uploading it first when the entry is new, belongs to an
    // earlier mesh at the same address, or has an old version. The pointer stays valid while the
    // map grows, as unordered_map does not move its elements, and ends when Sweep erases the
    // entry.
    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh) {
        GpuMesh& gpu = meshes_[mesh.get()];
        if (SameOwner(gpu.mesh, mesh) && gpu.version == mesh->Version())
            return &gpu;
        // The GL objects and the attribute layout are set up once per entry; a later upload only
        // replaces the buffer contents, and an entry taken over by another mesh keeps its GL
        // names.
        if (!gpu.vao) {
            glGenVertexArrays(1, &gpu.vao);
            glGenBuffers(1, &gpu.vbo);
            glGenBuffers(1, &gpu.ibo);
            glBindVertexArray(gpu.vao);
            glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offsetof(Vertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offsetof(Vertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offsetof(Vertex, uv)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offsetof(Vertex, color)));
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
            // The instance attributes are only enabled here and set to advance once per instance.
            // Their pointers depend on the batch, so DrawMeshes sets them before each draw.
            for (int a = 4; a <= 8; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribDivisor(a, 1);
            }
            glBindVertexArray(0);
        }
        gpu.mesh = mesh;
        gpu.version = mesh->Version();
        const auto& pos = mesh->Vertices();
        const auto& nor = mesh->Normals();
        const auto& uvs = mesh->UVs();
        const auto& col = mesh->Colors();
        vertexScratch_.resize(pos.size());
        for (std::size_t i = 0; i < pos.size(); ++i) {
            Vertex& v = vertexScratch_[i];
            // An optional attribute is used only if it has one value per position. A missing or
            // shorter list is replaced as a whole by an upward normal, a zero uv or white, so the
            // lists are never read past their end.
            const Vector3 n = nor.size() == pos.size() ? nor[i] : Vector3::Up();
            const Vector2 uv = uvs.size() == pos.size() ? uvs[i] : Vector2::Zero();
            const Rgba8 c = col.size() == pos.size() ? col[i] : Rgba8{255, 255, 255, 255};
            v = {{pos[i].x, pos[i].y, pos[i].z},
                 {n.x, n.y, n.z},
                 {uv.x, uv.y},
                 {c.r, c.g, c.b, c.a}};
        }
        // With no vertex array bound, the element buffer bind below cannot replace the index
        // buffer recorded in some other mesh's vertex array.
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(vertexScratch_.size() * sizeof(Vertex)),
                     vertexScratch_.data(), GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh->Indices().size() * sizeof(std::uint32_t)),
                     mesh->Indices().data(), GL_DYNAMIC_DRAW);
        return &gpu;
    }

    // Returns the GL texture, uploading on first use; a null or empty texture gives white. Unlike
    // Upload it compares only the owner, not a version. The texture is left bound after an upload
    // but not on a cache hit, so callers bind the returned name themselves.
    GLuint TextureOf(const std::shared_ptr<Texture>& texture) {
        if (!texture || texture->Width() <= 0 || texture->Height() <= 0)
            return white_;
        GpuTexture& gpu = textures_[texture.get()];
        if (SameOwner(gpu.texture, texture))
            return gpu.id;
        if (!gpu.id)
            glGenTextures(1, &gpu.id);
        gpu.texture = texture;
        const int w = texture->Width();
        const int h = texture->Height();
        // Textures hold the top row first; texture coordinates have v = 0 at the bottom.
        const std::size_t row = static_cast<std::size_t>(w) * 4;
        // The loop below reads width times height times 4 bytes, so Pixels() must hold that many.
        // With 4 rows, row 0 is copied to row 3 and row 1 to row 2.
        flipScratch_.resize(row * static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y)
            std::memcpy(flipScratch_.data() + static_cast<std::size_t>(h - 1 - y) * row,
                        texture->Pixels().data() + static_cast<std::size_t>(y) * row, row);
        glBindTexture(GL_TEXTURE_2D, gpu.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     flipScratch_.data());
        // The minifying filter set below reads mipmaps; without the full chain the texture would
        // be incomplete and sample as black.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        return gpu.id;
    }

    // Frees the GL objects only. The caller must drop the map entry too, because Upload would take
    // the non-zero vao for a live one.
    static void Release(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        GLuint buffers[] = {m.vbo, m.ibo};
        glDeleteBuffers(2, buffers);
    }

    // Frees GPU copies of meshes and textures nothing holds any more.
    void Sweep() {
        for (auto it = meshes_.begin(); it != meshes_.end();) {
            if (it->second.mesh.expired()) {
                Release(it->second);
                // erase returns the next entry, so the loop steps forward by itself only when
                // nothing was removed.
                it = meshes_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second.texture.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }

    Program lit_;
    Program unlit_;
    Program litTextured_;
    Program unlitTextured_;
    Program sky_;
    Program quad_;
    // Holds no attributes. Desktop core profiles refuse to draw without a vertex array bound, even
    // when the shader reads only gl_VertexID as the sky does.
    GLuint emptyVao_ = 0;
    GLuint instanceVbo_ = 0;
    GLsizeiptr instanceCapacity_ = 0;
    GLuint quadVao_ = 0;
    GLuint quadVbo_ = 0;
    GLuint quadIbo_ = 0;
    GLsizeiptr quadCapacity_ = 0;
    // Number of quads the index buffer covers, not the number of indices.
    std::size_t quadIndexQuads_ = 0;
    GLuint white_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t frame_ = 0;
    CameraPass pass_;
    const RenderSettings* settings_ = nullptr;
    FrameLight light_;
    // Keyed by raw address, which alone does not identify an asset; the weak pointer in the entry
    // settles whether it is still the same one.
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture*, GpuTexture> textures_;
    // Kept between uploads so that their memory is reused.
    std::vector<Vertex> vertexScratch_;
    std::vector<std::uint8_t> flipScratch_;
};

} // namespace

// Call with a GL context current. Returns null when Init fails, after logging what went wrong if
// there was no context or a shader did not build, so the caller must check the result.
std::unique_ptr<RenderBackend> CreateGlBackend() {
    auto backend = std::make_unique<GlBackend>();
    if (!backend->Init())
        return nullptr;
    return backend;
}

} // namespace engine::detail
