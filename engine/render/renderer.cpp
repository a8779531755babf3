#include "engine/render/renderer.hpp"

#include "engine/core/log.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/render/blob_shadow.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/effects_registration.hpp"
#include "engine/render/glyph_atlas.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/resources.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

namespace engine {

namespace {

using detail::CameraPass;
using detail::FrameLight;
using detail::InstanceData;
using detail::MeshBatch;
using detail::QuadBatch;
using detail::QuadVertex;
using detail::ShaderKind;

class NullBackend final : public detail::RenderBackend {
public:
    bool IsNull() const override { return true; }
    void BeginFrame(int, int) override {}
    void BeginCamera(const CameraPass&, const RenderSettings&, const FrameLight&) override {}
    void SetInstances(std::span<const InstanceData>) override {}
    void DrawMeshes(std::span<const MeshBatch>) override {}
    void DrawSky(const CameraPass&, const Sky&) override {}
    void DrawQuads(std::span<const QuadBatch>, std::span<const QuadVertex>) override {}
    void DrawInterface(const Matrix4x4&, bool, std::span<const InterfaceBatch>,
                       std::span<const InterfaceVertex>) override {}
    void EndFrame() override {}
    bool Capture(std::vector<std::uint8_t>&, int&, int&) override { return false; }
};

struct Plane {
    Vector3 normal;
    float d;
};

// The six planes of a view-projection's frustum (pointing inwards), from its rows.
std::array<Plane, 6> FrustumPlanes(const Matrix4x4& m) {
    const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    const Vector4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    std::array<Plane, 6> planes;
    for (int i = 0; i < 6; ++i)
        planes[i] = {{rows[i].x, rows[i].y, rows[i].z}, rows[i].w};
    return planes;
}

bool InFrustum(const std::array<Plane, 6>& planes, const Bounds& b) {
    for (const Plane& p : planes) {
        const float r = b.extents.x * std::fabs(p.normal.x) + b.extents.y * std::fabs(p.normal.y) +
                        b.extents.z * std::fabs(p.normal.z);
        if (Vector3::Dot(p.normal, b.center) + p.d + r < 0.0f)
            return false;
    }
    return true;
}

ShaderKind ShaderOf(const Material& m, std::unordered_set<const Material*>& warned) {
    const std::string& s = m.shader;
    if (s == "Standard")
        return ShaderKind::Standard;
    if (s == "Unlit")
        return ShaderKind::Unlit;
    if (s == "Transparent")
        return ShaderKind::Transparent;
    if (s == "UnlitTransparent")
        return ShaderKind::UnlitTransparent;
    if (warned.insert(&m).second)
        log::Error("Material '{}': unknown shader \"{}\"; drawn as \"Standard\"", m.Name(), s);
    return ShaderKind::Standard;
}

Rgba8 ToBytes(const Color& c) {
    return c.ToRgba8();
}

} // namespace

struct Renderer::Impl {
    Engine& engine;
    Renderer& self;
    std::unique_ptr<detail::RenderBackend> backend;
    int width;
    int height;
    int quality;
    RenderSettings settings;
    BillboardList billboards;
    RenderStats stats;
    bool rendered = false;

    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> meshes;
    std::vector<Light*> lights;
    std::vector<BlobShadow*> shadows;
    std::vector<SpriteRenderer*> sprites;
    std::vector<TextMesh*> texts;

    std::shared_ptr<Material> defaultMaterial = std::make_shared<Material>();
    std::unordered_set<const Material*> warnedShaders;

    // Per-frame working sets, reused so a steady frame allocates nothing.
    struct DrawItem {
        const std::shared_ptr<Mesh>* mesh;
        const Material* material;
        MeshRenderer* renderer;
        int subMesh;
        ShaderKind shader;
        int order;
        float distance;
    };
    struct QuadSource {
        int order;
        float distance;
        int kind; // 0 sprite, 1 text
        void* component;
    };
    std::vector<Camera*> orderedCameras;
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;
    std::vector<InstanceData> instances;
    std::vector<MeshBatch> batches;
    std::vector<QuadVertex> quadVertices;
    std::vector<QuadBatch> quadBatches;
    std::vector<QuadSource> quadSources;
    std::vector<std::shared_ptr<GlyphAtlas>> textAtlases;
    InterfaceList* frameInterface = nullptr;
    const Camera* mainCamera = nullptr;

    Impl(Engine& e, Renderer& r, const RendererSettings& s,
         std::unique_ptr<detail::RenderBackend> b)
        : engine(e)
        , self(r)
        , backend(std::move(b))
        , width(std::max(1, s.width))
        , height(std::max(1, s.height))
        , quality(std::clamp(s.qualityLevel, 0, kMaxQualityLevel)) {
        defaultMaterial->SetName("Default");
        settings.RefreshAmbient();
    }

    FrameLight PickLight() const {
        FrameLight best;
        float bestPower = -1.0f;
        for (const Light* l : lights) {
            const Color c = l->color * l->intensity;
            const float power = c.r + c.g + c.b;
            if (power > bestPower) {
                bestPower = power;
                best.color = c;
                best.direction = l->Object().GetTransform().Forward();
            }
        }
        return best;
    }

    void AddInstance(const MeshRenderer& r) {
        InstanceData d;
        const Matrix4x4& m = r.Object().GetTransform().LocalToWorld();
        std::copy(std::begin(m.m), std::end(m.m), d.model);
        d.tint[0] = r.color.r;
        d.tint[1] = r.color.g;
        d.tint[2] = r.color.b;
        d.tint[3] = r.color.a;
        instances.push_back(d);
    }

    // Turns sorted items into batches of equal mesh, sub-mesh and material.
    void Batch(const std::vector<DrawItem>& items) {
        for (const DrawItem& it : items) {
            const auto index = static_cast<std::uint32_t>(instances.size());
            AddInstance(*it.renderer);
            if (!batches.empty()) {
                MeshBatch& last = batches.back();
                if (last.mesh->get() == it.mesh->get() && last.subMesh == it.subMesh &&
                    last.material == it.material && last.first + last.count == index) {
                    ++last.count;
                    continue;
                }
            }
            batches.push_back({it.mesh, it.subMesh, it.material, it.shader, index, 1});
        }
    }

    void CountBatches(std::size_t from) {
        for (std::size_t i = from; i < batches.size(); ++i) {
            ++stats.drawCalls;
            const auto& subs = (*batches[i].mesh)->SubMeshes();
            stats.triangles += static_cast<std::int64_t>(subs[batches[i].subMesh].indexCount / 3) *
                               batches[i].count;
        }
    }

    void Cull(const Camera& cam, const std::array<Plane, 6>& planes, const Vector3& eye) {
        opaque.clear();
        transparent.clear();
        for (MeshRenderer* r : meshes) {
            if (!r->mesh || r->mesh->SubMeshes().empty())
                continue;
            if (!cam.cullingMask.Contains(r->Object().Layer()))
                continue;
            const Bounds b = r->WorldBounds();
            if (!InFrustum(planes, b)) {
                ++stats.objectsCulled;
                continue;
            }
            ++stats.objectsDrawn;
            const float distance = (b.center - eye).SqrMagnitude();
            const auto& subs = r->mesh->SubMeshes();
            for (std::size_t s = 0; s < subs.size(); ++s) {
                if (subs[s].indexCount == 0)
                    continue;
                const Material* m = r->GetMaterial(static_cast<int>(s));
                if (!m)
                    m = defaultMaterial.get();
                const ShaderKind kind = ShaderOf(*m, warnedShaders);
                DrawItem item{&r->mesh, m, r, static_cast<int>(s), kind, r->sortingOrder, distance};
                (detail::IsTransparent(kind) ? transparent : opaque).push_back(item);
            }
        }
        std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.shader != b.shader)
                return a.shader < b.shader;
            if (a.material != b.material)
                return std::less<const Material*>()(a.material, b.material);
            if (a.mesh->get() != b.mesh->get())
                return std::less<const Mesh*>()(a.mesh->get(), b.mesh->get());
            if (a.subMesh != b.subMesh)
                return a.subMesh < b.subMesh;
            // Near first inside a group, so hidden pixels fail the depth test early.
            return a.distance < b.distance;
        });
        std::sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.order != b.order)
                return a.order < b.order;
            return a.distance > b.distance;
        });
    }

    // --- quads ---
    void BeginQuads(const Texture* texture, std::shared_ptr<Texture> ref, BillboardBlend blend) {
        const auto first = static_cast<std::uint32_t>(quadVertices.size() / 4);
        if (!quadBatches.empty()) {
            QuadBatch& last = quadBatches.back();
            if (last.quadCount == 0) {
                last.texture = texture;
                last.textureRef = std::move(ref);
                last.blend = blend;
                last.firstQuad = first;
                return;
            }
            if (last.texture == texture && last.blend == blend &&
                last.firstQuad + last.quadCount == first)
                return;
        }
        quadBatches.push_back({texture, std::move(ref), blend, first, 0});
    }
    void AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                 const Vector2& uvMin, const Vector2& uvMax, Rgba8 color) {
        // a top-left, b top-right, c bottom-right, d bottom-left.
        quadVertices.push_back({a, {uvMin.x, uvMax.y}, color});
        quadVertices.push_back({b, {uvMax.x, uvMax.y}, color});
        quadVertices.push_back({c, {uvMax.x, uvMin.y}, color});
        quadVertices.push_back({d, {uvMin.x, uvMin.y}, color});
        ++quadBatches.back().quadCount;
    }
    void FlushQuads() {
        if (quadVertices.empty()) {
            quadBatches.clear();
            return;
        }
        for (const QuadBatch& b : quadBatches)
            if (b.quadCount > 0)
                ++stats.drawCalls;
        backend->DrawQuads(quadBatches, quadVertices);
        quadVertices.clear();
        quadBatches.clear();
    }

    void AddShadows() {
        if (!self.BlobShadowsEnabled() || shadows.empty())
            return;
        PhysicsSystem* physics = engine.GetService<PhysicsSystem>();
        BeginQuads(nullptr, nullptr, BillboardBlend::Alpha);
        for (const BlobShadow* s : shadows) {
            const Transform& t = s->Object().GetTransform();
            const Vector3 p = t.Position();
            float ground = s->groundHeight;
            if (s->projection == ShadowProjection::Raycast && physics) {
                RaycastHit hit;
                if (!physics->Raycast(p, Vector3::Down(), hit, s->maxDistance, s->groundLayers))
                    continue;
                ground = hit.point.y;
            }
            const float height = p.y - ground;
            if (height < -0.5f || height > s->maxDistance || s->maxDistance <= 0.0f)
                continue;
            const float fade = scalar::Clamp01(1.0f - scalar::Max(height, 0.0f) / s->maxDistance);
            Vector3 forward = t.Forward();
            forward.y = 0.0f;
            if (forward.SqrMagnitude() < 1e-6f)
                forward = Vector3::Forward();
            forward = forward.Normalized();
            const Vector3 right{forward.z, 0.0f, -forward.x};
            // Lifted a little so it does not flicker against the road.
            const Vector3 c{p.x, ground + 0.03f, p.z};
            const Vector3 hx = right * (s->size.x * 0.5f);
            const Vector3 hz = forward * (s->size.y * 0.5f);
            AddQuad(c - hx + hz, c + hx + hz, c + hx - hz, c - hx - hz, {0, 0}, {1, 1},
                    ToBytes(Color{0, 0, 0, scalar::Clamp01(s->opacity) * fade}));
        }
    }

    GlyphAtlas* AtlasFor(const std::shared_ptr<Font>& font) {
        for (const std::shared_ptr<GlyphAtlas>& a : textAtlases)
            if (a->GetFont() == font)
                return a.get();
        // Let go of atlases whose font nothing else holds before adding one.
        std::erase_if(textAtlases, [](const std::shared_ptr<GlyphAtlas>& a) {
            return a->GetFont().use_count() <= 1;
        });
        std::shared_ptr<GlyphAtlas> atlas = GlyphAtlas::For(font);
        if (!atlas)
            return nullptr;
        textAtlases.push_back(atlas);
        return atlas.get();
    }

    // Text in the world is rasterised at one size, whatever its distance.
    static constexpr float kTextLinePixels = 48.0f;

    static std::uint32_t TextCharacter(char ch) {
        const int c = static_cast<unsigned char>(ch);
        return c < 32 || c > 126 ? '?' : static_cast<std::uint32_t>(c);
    }

    void AddText(const TextMesh& t) {
        if (!t.font || t.text.empty())
            return;
        GlyphAtlas* atlas = AtlasFor(t.font);
        if (!atlas || t.font->Ascent() <= t.font->Descent())
            return;
        // The em size that makes one line (ascent to descent) about 48 px.
        const int pixelSize =
            std::clamp(static_cast<int>(
                           std::lround(kTextLinePixels * static_cast<float>(t.font->UnitsPerEm()) /
                                       static_cast<float>(t.font->Ascent() - t.font->Descent()))),
                       1, GlyphAtlas::kMaxPixelSize);
        const auto px = static_cast<float>(pixelSize);
        const float line = atlas->Ascent(px) - atlas->Descent(px);
        // Measure: widest line and line count, in atlas pixels; new glyphs are rasterised
        // now, so the quads below all come from one page.
        float widest = 0.0f;
        float width = 0.0f;
        int lines = 1;
        for (char ch : t.text) {
            if (ch == '\n') {
                widest = std::max(widest, width);
                width = 0.0f;
                ++lines;
                continue;
            }
            const int glyph = atlas->GlyphIndex(TextCharacter(ch));
            atlas->GetGlyph(glyph, pixelSize);
            width += atlas->Advance(glyph, px);
        }
        widest = std::max(widest, width);
        atlas->Flush();
        const float blockHeight = line * static_cast<float>(lines);
        const int anchor = static_cast<int>(t.anchor);
        const float ax = (anchor % 3) * 0.5f;                   // 0 left, 0.5 centre, 1 right
        const float ay = static_cast<float>(anchor / 3) * 0.5f; // 0 upper, 1 lower
        const float scale = t.characterSize / line;
        const Matrix4x4& m = t.Object().GetTransform().LocalToWorld();
        const Rgba8 color = ToBytes(t.color);
        const std::shared_ptr<Texture>& texture = atlas->GetTexture();
        BeginQuads(texture.get(), texture, BillboardBlend::Alpha);
        std::size_t start = 0;
        float baseline = atlas->Ascent(px); // pixels down from the block's top
        while (start <= t.text.size()) {
            std::size_t end = t.text.find('\n', start);
            if (end == std::string::npos)
                end = t.text.size();
            float lineWidth = 0.0f;
            for (std::size_t i = start; i < end; ++i)
                lineWidth += atlas->Advance(atlas->GlyphIndex(TextCharacter(t.text[i])), px);
            float x = (widest - lineWidth) * (static_cast<float>(t.alignment) * 0.5f);
            for (std::size_t i = start; i < end; ++i) {
                const int glyph = atlas->GlyphIndex(TextCharacter(t.text[i]));
                const GlyphAtlas::Glyph& g = atlas->GetGlyph(glyph, pixelSize);
                if (g.width > 0.0f && g.height > 0.0f) {
                    // Atlas pixels (y up from the baseline) to the object's plane.
                    const float left = (x + g.left - widest * ax) * scale;
                    const float right = left + g.width * scale;
                    const float bottom = (blockHeight * ay - baseline + g.bottom) * scale;
                    const float top = bottom + g.height * scale;
                    AddQuad(m.MultiplyPointAffine({left, top, 0}),
                            m.MultiplyPointAffine({right, top, 0}),
                            m.MultiplyPointAffine({right, bottom, 0}),
                            m.MultiplyPointAffine({left, bottom, 0}), g.uvMin, g.uvMax, color);
                }
                x += atlas->Advance(glyph, px);
            }
            baseline += line;
            start = end + 1;
        }
    }

    void AddSprite(const SpriteRenderer& s) {
        if (!s.sprite || !s.sprite->GetTexture())
            return;
        const Sprite& sp = *s.sprite;
        const Texture& tex = *sp.GetTexture();
        if (tex.Width() <= 0 || tex.Height() <= 0 || sp.PixelsPerUnit() <= 0.0f)
            return;
        const Rect& r = sp.PixelRect();
        const float w = r.width / sp.PixelsPerUnit();
        const float h = r.height / sp.PixelsPerUnit();
        const float left = -sp.Pivot().x * w;
        const float bottom = -sp.Pivot().y * h;
        Vector2 uvMin{r.x / static_cast<float>(tex.Width()),
                      1.0f - (r.y + r.height) / static_cast<float>(tex.Height())};
        Vector2 uvMax{(r.x + r.width) / static_cast<float>(tex.Width()),
                      1.0f - r.y / static_cast<float>(tex.Height())};
        if (s.flipX)
            std::swap(uvMin.x, uvMax.x);
        if (s.flipY)
            std::swap(uvMin.y, uvMax.y);
        const Matrix4x4& m = s.Object().GetTransform().LocalToWorld();
        BeginQuads(&tex, sp.GetTexture(), BillboardBlend::Alpha);
        AddQuad(m.MultiplyPointAffine({left, bottom + h, 0}),
                m.MultiplyPointAffine({left + w, bottom + h, 0}),
                m.MultiplyPointAffine({left + w, bottom, 0}),
                m.MultiplyPointAffine({left, bottom, 0}), uvMin, uvMax, ToBytes(s.color));
    }

    void AddSpritesAndText(const Vector3& eye) {
        quadSources.clear();
        for (SpriteRenderer* s : sprites)
            quadSources.push_back({s->sortingOrder,
                                   (s->Object().GetTransform().Position() - eye).SqrMagnitude(), 0,
                                   s});
        for (TextMesh* t : texts)
            quadSources.push_back(
                {0, (t->Object().GetTransform().Position() - eye).SqrMagnitude(), 1, t});
        std::sort(quadSources.begin(), quadSources.end(),
                  [](const QuadSource& a, const QuadSource& b) {
                      if (a.order != b.order)
                          return a.order < b.order;
                      return a.distance > b.distance;
                  });
        for (const QuadSource& q : quadSources) {
            if (q.kind == 0)
                AddSprite(*static_cast<SpriteRenderer*>(q.component));
            else
                AddText(*static_cast<TextMesh*>(q.component));
        }
    }

    void AddBillboards(const Camera& cam) {
        const std::size_t budget = self.BillboardBudget();
        const Quaternion rot = cam.Object().GetTransform().Rotation();
        const Vector3 right = rot * Vector3::Right();
        const Vector3 up = rot * Vector3::Up();
        std::size_t drawn = 0;
        const auto all = billboards.Billboards();
        for (const BillboardBatch& batch : billboards.Batches()) {
            if (batch.count == 0 || drawn >= budget)
                continue;
            BeginQuads(batch.texture.get(), batch.texture, batch.blend);
            const std::size_t end = std::min(batch.first + batch.count, all.size());
            for (std::size_t i = batch.first; i < end && drawn < budget; ++i, ++drawn) {
                const Billboard& b = all[i];
                const float half = b.size * 0.5f;
                const float a = b.rotation * scalar::kDeg2Rad;
                const float c = std::cos(a) * half;
                const float s = std::sin(a) * half;
                const Vector3 rx = right * c + up * s;
                const Vector3 ry = up * c - right * s;
                AddQuad(b.position - rx + ry, b.position + rx + ry, b.position + rx - ry,
                        b.position - rx - ry, {0, 0}, {1, 1}, ToBytes(b.color));
            }
        }
        stats.billboards += static_cast<int>(drawn);
    }

    void DrawCamera(Camera& cam) {
        CameraPass pass;
        Rect px = cam.PixelRect();
        pass.pixelRect = px;
        pass.clear = cam.clearFlags;
        pass.background = cam.backgroundColor;
        pass.viewProjection = cam.ProjectionMatrix() * cam.WorldToCameraMatrix();
        pass.inverseViewProjection = pass.viewProjection.Inverse();
        pass.position = cam.Object().GetTransform().Position();
        if (px.width <= 0.0f || px.height <= 0.0f)
            return;
        ++stats.cameras;
        const FrameLight light = PickLight();
        backend->BeginCamera(pass, settings, light);

        Cull(cam, FrustumPlanes(pass.viewProjection), pass.position);
        instances.clear();
        batches.clear();
        Batch(opaque);
        const std::size_t opaqueBatches = batches.size();
        Batch(transparent);
        backend->SetInstances(instances);
        CountBatches(0);
        backend->DrawMeshes(std::span<const MeshBatch>(batches.data(), opaqueBatches));
        if (cam.clearFlags == CameraClear::Sky) {
            backend->DrawSky(pass, settings.sky);
            ++stats.drawCalls;
        }
        AddShadows();
        FlushQuads();
        backend->DrawMeshes(std::span<const MeshBatch>(batches.data() + opaqueBatches,
                                                       batches.size() - opaqueBatches));
        AddSpritesAndText(pass.position);
        AddBillboards(cam);
        FlushQuads();
        DrawInterfaceLayers(&cam, pass.viewProjection);
    }

    // The interface layers of one camera (world space), or the screen-space ones (null).
    void DrawInterfaceLayers(const Camera* cam, const Matrix4x4& viewProjection) {
        const InterfaceList* ui = frameInterface;
        if (!ui)
            return;
        const auto batches = ui->Batches();
        for (const InterfaceLayer& layer : ui->Layers()) {
            if (layer.worldSpace != (cam != nullptr) || layer.batchCount == 0)
                continue;
            if (cam && layer.camera != cam && !(layer.camera == nullptr && cam == mainCamera))
                continue;
            if (layer.firstBatch + layer.batchCount > batches.size())
                continue;
            const auto span = batches.subspan(layer.firstBatch, layer.batchCount);
            for (const InterfaceBatch& b : span)
                if (b.quadCount > 0) {
                    ++stats.drawCalls;
                    stats.interfaceQuads += static_cast<int>(b.quadCount);
                }
            backend->DrawInterface(viewProjection, cam != nullptr, span, ui->Vertices());
        }
    }

    void RenderFrame() {
        stats = {};
        frameInterface = engine.GetService<InterfaceList>();
        if (frameInterface)
            frameInterface->Prepare(width, height);
        mainCamera = self.MainCamera();
        backend->BeginFrame(width, height);
        // Insertion sort: stable like the order cameras were enabled in, and, unlike
        // std::stable_sort, without a scratch buffer each frame.
        orderedCameras.assign(cameras.begin(), cameras.end());
        for (std::size_t i = 1; i < orderedCameras.size(); ++i)
            for (std::size_t j = i;
                 j > 0 && orderedCameras[j]->depth < orderedCameras[j - 1]->depth; --j)
                std::swap(orderedCameras[j], orderedCameras[j - 1]);
        for (Camera* cam : orderedCameras)
            DrawCamera(*cam);
        DrawInterfaceLayers(nullptr,
                            Matrix4x4::Orthographic(0.0f, static_cast<float>(width), 0.0f,
                                                    static_cast<float>(height), -1.0f, 1.0f));
        backend->EndFrame();
        billboards.Clear();
        rendered = true;
    }
};

template <class T>
void Renderer::AddTo(std::vector<T*>& list, T& c) {
    if (c.slot_ >= 0)
        return;
    c.slot_ = static_cast<int>(list.size());
    list.push_back(&c);
}

template <class T>
void Renderer::RemoveFrom(std::vector<T*>& list, T& c) {
    if (c.slot_ < 0 || static_cast<std::size_t>(c.slot_) >= list.size() || list[c.slot_] != &c)
        return;
    list[c.slot_] = list.back();
    list[c.slot_]->slot_ = c.slot_;
    list.pop_back();
    c.slot_ = -1;
}

void RegisterRenderTypes(Engine& engine) {
    // Scene files name these classes; a class is known by name once registered.
    ComponentRegistry::Register<Camera>();
    ComponentRegistry::Register<MeshRenderer>();
    ComponentRegistry::Register<Light>();
    ComponentRegistry::Register<Environment>();
    ComponentRegistry::Register<BlobShadow>();
    ComponentRegistry::Register<SpriteRenderer>();
    ComponentRegistry::Register<TextMesh>();
    RegisterEffectComponents();
    Resources::RegisterType<Sky>();
    AssetKindOf<Mesh>();
    engine.Tags().Add(Camera::kMainCameraTag);
}

Renderer::Renderer(Engine& engine, const RendererSettings& settings,
                   std::unique_ptr<detail::RenderBackend> backend)
    : impl_(std::make_unique<Impl>(engine, *this, settings, std::move(backend))) {
    RegisterRenderTypes(engine);
    engine.AddSystem(*this);
    engine.SetService<Renderer>(this);
    engine.SetService<BillboardList>(&impl_->billboards);
    // What is enabled already joins now.
    std::vector<Camera*> cams;
    engine.FindComponents<Camera>(cams);
    for (Camera* c : cams)
        if (c->IsLive())
            Track(*c);
    std::vector<MeshRenderer*> rs;
    engine.FindComponents<MeshRenderer>(rs);
    for (MeshRenderer* r : rs)
        if (r->IsLive())
            Track(*r);
    std::vector<Light*> ls;
    engine.FindComponents<Light>(ls);
    for (Light* l : ls)
        if (l->IsLive())
            Track(*l);
    std::vector<BlobShadow*> bs;
    engine.FindComponents<BlobShadow>(bs);
    for (BlobShadow* b : bs)
        if (b->IsLive())
            Track(*b);
    std::vector<SpriteRenderer*> ss;
    engine.FindComponents<SpriteRenderer>(ss);
    for (SpriteRenderer* s : ss)
        if (s->IsLive())
            Track(*s);
    std::vector<TextMesh*> ts;
    engine.FindComponents<TextMesh>(ts);
    for (TextMesh* t : ts)
        if (t->IsLive())
            Track(*t);
    std::vector<Environment*> envs;
    engine.FindComponents<Environment>(envs);
    for (Environment* e : envs)
        if (e->IsLive())
            e->ApplyTo(impl_->settings);
}

Renderer::~Renderer() {
    Engine& engine = impl_->engine;
    engine.RemoveSystem(*this);
    if (engine.GetService<Renderer>() == this)
        engine.SetService<Renderer>(nullptr);
    if (engine.GetService<BillboardList>() == &impl_->billboards)
        engine.SetService<BillboardList>(nullptr);
    for (Camera* c : impl_->cameras)
        c->slot_ = -1;
    for (MeshRenderer* r : impl_->meshes)
        r->slot_ = -1;
    for (Light* l : impl_->lights)
        l->slot_ = -1;
    for (BlobShadow* s : impl_->shadows)
        s->slot_ = -1;
    for (SpriteRenderer* s : impl_->sprites)
        s->slot_ = -1;
    for (TextMesh* t : impl_->texts)
        t->slot_ = -1;
}

std::unique_ptr<Renderer> Renderer::Create(Engine& engine, const RendererSettings& settings) {
    std::unique_ptr<detail::RenderBackend> backend = detail::CreateGlBackend();
    if (!backend)
        return nullptr;
    return std::unique_ptr<Renderer>(new Renderer(engine, settings, std::move(backend)));
}

std::unique_ptr<Renderer> Renderer::CreateNull(Engine& engine, const RendererSettings& settings) {
    return std::unique_ptr<Renderer>(
        new Renderer(engine, settings, std::make_unique<NullBackend>()));
}

bool Renderer::IsNull() const {
    return impl_->backend->IsNull();
}

void Renderer::SetViewportSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        log::Error("Renderer: viewport of {} x {} pixels refused", width, height);
        return;
    }
    impl_->width = width;
    impl_->height = height;
}

int Renderer::ViewportWidth() const {
    return impl_->width;
}

int Renderer::ViewportHeight() const {
    return impl_->height;
}

bool Renderer::Capture(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (!impl_->rendered)
        return false;
    return impl_->backend->Capture(rgba, width, height);
}

bool Renderer::SaveScreenshot(const std::filesystem::path& file) {
    std::vector<std::uint8_t> pixels;
    int w = 0;
    int h = 0;
    if (!Capture(pixels, w, h)) {
        log::Error("Screenshot {}: no frame to save ({})", file.string(),
                   IsNull() ? "the renderer draws nothing" : "nothing drawn yet");
        return false;
    }
    if (!stbi_write_png(file.string().c_str(), w, h, 4, pixels.data(), w * 4)) {
        log::Error("Screenshot {}: the file could not be written", file.string());
        return false;
    }
    return true;
}

RenderStats Renderer::LastFrameStats() const {
    return impl_->stats;
}

void Renderer::SetQualityLevel(int level) {
    impl_->quality = std::clamp(level, 0, kMaxQualityLevel);
}

int Renderer::QualityLevel() const {
    return impl_->quality;
}

std::size_t Renderer::BillboardBudget() const {
    static constexpr std::size_t kQuarters[] = {1, 2, 3, 4, 4, 4};
    return kMaxBillboards * kQuarters[impl_->quality] / 4;
}

bool Renderer::BlobShadowsEnabled() const {
    return impl_->quality >= 1;
}

RenderSettings& Renderer::Settings() {
    return impl_->settings;
}

void Renderer::SetSky(const Sky& sky) {
    impl_->settings.sky.topColor = sky.topColor;
    impl_->settings.sky.horizonColor = sky.horizonColor;
    impl_->settings.sky.bottomColor = sky.bottomColor;
    impl_->settings.sky.exponent = sky.exponent;
    impl_->settings.sky.SetName(sky.Name());
    impl_->settings.RefreshAmbient();
}

void Renderer::RefreshAmbient() {
    impl_->settings.RefreshAmbient();
}

BillboardList& Renderer::Billboards() {
    return impl_->billboards;
}

Camera* Renderer::MainCamera() const {
    Camera* best = nullptr;
    bool bestTagged = false;
    for (Camera* c : impl_->cameras) {
        const bool tagged = c->Object().CompareTag(Camera::kMainCameraTag);
        if (!best || (tagged && !bestTagged) || (tagged == bestTagged && c->depth < best->depth)) {
            best = c;
            bestTagged = tagged;
        }
    }
    return best;
}

void Renderer::Render() {
    impl_->RenderFrame();
}

void Renderer::Track(Camera& c) {
    AddTo(impl_->cameras, c);
}
void Renderer::Untrack(Camera& c) {
    RemoveFrom(impl_->cameras, c);
}
void Renderer::Track(MeshRenderer& r) {
    AddTo(impl_->meshes, r);
}
void Renderer::Untrack(MeshRenderer& r) {
    RemoveFrom(impl_->meshes, r);
}
void Renderer::Track(Light& l) {
    AddTo(impl_->lights, l);
}
void Renderer::Untrack(Light& l) {
    RemoveFrom(impl_->lights, l);
}
void Renderer::Track(BlobShadow& s) {
    AddTo(impl_->shadows, s);
}
void Renderer::Untrack(BlobShadow& s) {
    RemoveFrom(impl_->shadows, s);
}
void Renderer::Track(SpriteRenderer& s) {
    AddTo(impl_->sprites, s);
}
void Renderer::Untrack(SpriteRenderer& s) {
    RemoveFrom(impl_->sprites, s);
}
void Renderer::Track(TextMesh& t) {
    AddTo(impl_->texts, t);
}
void Renderer::Untrack(TextMesh& t) {
    RemoveFrom(impl_->texts, t);
}

} // namespace engine
