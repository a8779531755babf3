#include "engine/ui/ui_system.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_registration.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

constexpr std::size_t kMaxDepth = 64;

// Sibling indices from the scene root down to `object`, after the scene's place among the
// engine's scenes; the number of entries used goes in `count`.
void HierarchyPath(const SceneObject& object, std::array<std::size_t, kMaxDepth>& path,
                   std::size_t& count) {
    std::array<std::size_t, kMaxDepth> reversed;
    std::size_t n = 0;
    for (const SceneObject* o = &object; o && n < kMaxDepth - 1; o = o->GetTransform().Parent())
        reversed[n++] = o->GetTransform().SiblingIndex();
    const Engine& engine = object.GetEngine();
    std::size_t scene = 0;
    for (std::size_t i = 0; i < engine.SceneCount(); ++i)
        if (&engine.SceneAt(i) == &object.GetScene())
            scene = i;
    path[0] = scene;
    for (std::size_t i = 0; i < n; ++i)
        path[i + 1] = reversed[n - 1 - i];
    count = n + 1;
}

bool IsWorld(const Canvas& c) {
    return c.RootCanvas()->renderMode == CanvasRenderMode::WorldSpace;
}

bool DrawsBefore(const Canvas& a, const Canvas& b) {
    const bool aWorld = IsWorld(a);
    const bool bWorld = IsWorld(b);
    // World-space canvases are drawn inside the camera passes, before every screen one.
    if (aWorld != bWorld)
        return aWorld;
    if (a.sortingOrder != b.sortingOrder)
        return a.sortingOrder < b.sortingOrder;
    // See-through panels in the world blend right only when the far ones go first.
    if (aWorld) {
        const Camera* ca = a.EventCamera();
        const Camera* cb = b.EventCamera();
        if (ca && cb) {
            const float da =
                (a.Object().GetTransform().Position() - ca->Object().GetTransform().Position())
                    .SqrMagnitude();
            const float db =
                (b.Object().GetTransform().Position() - cb->Object().GetTransform().Position())
                    .SqrMagnitude();
            if (da != db)
                return da > db;
        }
    }
    std::array<std::size_t, kMaxDepth> pa;
    std::array<std::size_t, kMaxDepth> pb;
    std::size_t na = 0;
    std::size_t nb = 0;
    HierarchyPath(a.Object(), pa, na);
    HierarchyPath(b.Object(), pb, nb);
    return std::lexicographical_compare(pa.begin(), pa.begin() + static_cast<std::ptrdiff_t>(na),
                                        pb.begin(), pb.begin() + static_cast<std::ptrdiff_t>(nb));
}

// The axis-aligned screen box around a rectangle.
Rect ScreenBox(const Rect& r, const Matrix4x4& m) {
    const Vector2 corners[4] = {r.Min(), {r.x, r.y + r.height}, r.Max(), {r.x + r.width, r.y}};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vector2& c : corners) {
        const Vector3 p = m.MultiplyPointAffine({c.x, c.y, 0.0f});
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

std::uint8_t Tint(std::uint8_t value, float factor) {
    const float v = static_cast<float>(value) * scalar::Clamp01(factor) + 0.5f;
    return static_cast<std::uint8_t>(v);
}

} // namespace

Vector2 InterfaceScreenSize(const Engine& engine) {
    if (const UiSystem* ui = engine.GetService<UiSystem>())
        return ui->ScreenSize();
    if (const Renderer* r = engine.GetService<Renderer>())
        return {static_cast<float>(r->ViewportWidth()), static_cast<float>(r->ViewportHeight())};
    return {1280.0f, 720.0f};
}

std::unique_ptr<UiSystem> UiSystem::Create(Engine& engine) {
    return std::unique_ptr<UiSystem>(new UiSystem(engine));
}

UiSystem::UiSystem(Engine& engine)
    : engine_(engine) {
    RegisterUiTypes(engine);
    engine.AddSystem(*this);
    engine.SetService<UiSystem>(this);
    engine.SetService<InterfaceList>(&list_);
    std::vector<Canvas*> existing;
    engine.FindComponents<Canvas>(existing);
    for (Canvas* c : existing)
        if (c->IsLive())
            Track(*c);
}

UiSystem::~UiSystem() {
    engine_.RemoveSystem(*this);
    if (engine_.GetService<UiSystem>() == this)
        engine_.SetService<UiSystem>(nullptr);
    if (engine_.GetService<InterfaceList>() == &list_)
        engine_.SetService<InterfaceList>(nullptr);
    for (Canvas* c : canvases_)
        c->slot_ = -1;
}

void UiSystem::Track(Canvas& canvas) {
    if (canvas.slot_ >= 0)
        return;
    canvas.slot_ = static_cast<int>(canvases_.size());
    canvases_.push_back(&canvas);
}

void UiSystem::Untrack(Canvas& canvas) {
    const int slot = canvas.slot_;
    if (slot < 0 || static_cast<std::size_t>(slot) >= canvases_.size() ||
        canvases_[static_cast<std::size_t>(slot)] != &canvas)
        return;
    canvases_[static_cast<std::size_t>(slot)] = canvases_.back();
    canvases_[static_cast<std::size_t>(slot)]->slot_ = slot;
    canvases_.pop_back();
    canvas.slot_ = -1;
}

Vector2 UiSystem::ScreenSize() const {
    if (const Renderer* r = engine_.GetService<Renderer>())
        return {static_cast<float>(r->ViewportWidth()), static_cast<float>(r->ViewportHeight())};
    return screenSize_;
}

void UiSystem::SetScreenSize(Vector2 size) {
    if (size.x > 0.0f && size.y > 0.0f)
        screenSize_ = size;
}

void UiSystem::SortCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (Canvas* c : canvases_)
        if (c->SortsOnItsOwn())
            out.push_back(c);
    // Insertion sort: few canvases, and no scratch buffer each frame.
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && DrawsBefore(*out[j], *out[j - 1]); --j)
            std::swap(out[j], out[j - 1]);
}

void UiSystem::Render() {
    if (lastFrame_ == engine_.GetTime().FrameCount())
        return;
    const Vector2 size = ScreenSize();
    Update(static_cast<int>(size.x), static_cast<int>(size.y));
}

void UiSystem::Update(int width, int height) {
    const Time& time = engine_.GetTime();
    const std::uint64_t frame = time.FrameCount();
    stepFades_ = fadeFrame_ != frame;
    fadeFrame_ = frame;
    lastFrame_ = frame;
    scaledDelta_ = time.FrameDeltaTime();
    realDelta_ = time.RealDeltaTime();
    if (width > 0 && height > 0 && !engine_.GetService<Renderer>())
        screenSize_ = {static_cast<float>(width), static_cast<float>(height)};
    list_.Clear();
    graphicsDrawn_ = 0;
    SortCanvases(sorted_);
    for (Canvas* canvas : sorted_) {
        const RectTransform* rt = canvas->Object().FindComponent<RectTransform>();
        if (!rt || !canvas->Object().ActiveInHierarchy())
            continue;
        const bool world = IsWorld(*canvas);
        drawScale_ = canvas->ScaleFactor();
        drawWorld_ = world;
        Node start;
        const bool root = canvas->IsRootCanvas();
        if (root) {
            rt->PlaceAsRoot(*canvas, start.rect, start.toRoot);
        } else if (!NodeOf(*canvas->Object().GetTransform().Parent(), start)) {
            continue;
        }
        list_.BeginLayer(world, world ? canvas->EventCamera() : nullptr);
        DrawTree(canvas->Object(), start, root, true);
    }
}

bool UiSystem::NodeOf(const SceneObject& object, Node& node) const {
    const RectTransform* rt = object.FindComponent<RectTransform>();
    if (!rt)
        return false;
    const Canvas* canvas = rt->canvas_.Get();
    Node parent;
    const bool root = canvas && canvas->IsRootCanvas();
    if (root) {
        rt->PlaceAsRoot(*canvas, parent.rect, parent.toRoot);
    } else {
        const SceneObject* up = object.GetTransform().Parent();
        if (!up || !NodeOf(*up, parent))
            return false;
    }
    const RectTransform* self = nullptr;
    if (!Enter(object, parent, root, node, self))
        return false;
    ApplyMask(*self, node);
    return true;
}

void UiSystem::ApplyMask(const RectTransform& rt, Node& node) const {
    if (const RectMask* mask = rt.mask_.Get(); mask && mask->Enabled() && !drawWorld_) {
        const Rect box = ScreenBox(node.rect, node.toRoot);
        node.clip = node.clipped ? Intersect(node.clip, box) : box;
        node.clipped = true;
    }
}

bool UiSystem::DrawnElsewhere(const RectTransform& rt, bool layerStart) {
    // A nested canvas that sorts on its own is drawn in its own layer.
    const Canvas* canvas = rt.canvas_.Get();
    return !layerStart && canvas && canvas->overrideSorting && canvas->IsLive() &&
           !canvas->IsRootCanvas();
}

bool UiSystem::Enter(const SceneObject& object, const Node& parent, bool isRoot, Node& node,
                     const RectTransform*& rtOut) const {
    const RectTransform* rt = object.FindComponent<RectTransform>();
    rtOut = rt;
    if (!rt)
        return false; // objects without a rectangle take no part in the interface
    if (isRoot) {
        node = parent;
    } else {
        Matrix4x4 toParent;
        rt->PlaceIn(parent.rect, node.rect, toParent);
        node.toRoot = parent.toRoot * toParent;
        node.alpha = parent.alpha;
        node.blocks = parent.blocks;
        node.clipped = parent.clipped;
        node.clip = parent.clip;
    }
    if (const CanvasGroup* g = rt->group_.Get(); g && g->Enabled()) {
        const float a = scalar::Clamp01(g->alpha);
        node.alpha = g->ignoreParentGroups ? a : node.alpha * a;
        node.blocks = g->ignoreParentGroups ? g->blocksRaycasts : node.blocks && g->blocksRaycasts;
    }
    return true;
}

void UiSystem::DrawTree(SceneObject& object, const Node& parent, bool isRoot, bool layerStart) {
    if (!object.ActiveInHierarchy())
        return;
    Node node;
    const RectTransform* rt = nullptr;
    if (!Enter(object, parent, isRoot, node, rt) || DrawnElsewhere(*rt, layerStart))
        return;
    ApplyMask(*rt, node);
    if (Graphic* g = rt->graphic_.Get()) {
        if (stepFades_)
            g->StepFade(scaledDelta_, realDelta_);
        if (g->IsLive() && node.alpha > 0.0f)
            Emit(*g, node);
    }
    const Transform& t = object.GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i)
        DrawTree(t.Child(i), node, false, false);
}

void UiSystem::Emit(Graphic& g, const Node& node) {
    scratch_.Clear();
    g.placedRect_ = node.rect;
    g.placedScale_ = drawScale_;
    g.placed_ = true;
    g.BuildGeometry(scratch_);
    g.placed_ = false;
    g.dirty_ = false;
    if (RectTransform* rt = g.GetRectTransform())
        rt->layoutDirty_ = false;
    if (scratch_.QuadCount() == 0)
        return;
    ++graphicsDrawn_;
    Color tint = g.fadeColor_;
    tint.a *= node.alpha;
    const Matrix4x4& m = node.toRoot;
    // Glyph bitmaps stay sharp only on whole pixels; rotated text cannot be kept so.
    const bool snap = g.SnapToPixels() && !drawWorld_ && m(0, 1) == 0.0f && m(1, 0) == 0.0f;
    list_.SetState(g.MainTexture(), g.TextureVersion(), node.clipped, node.clip);
    const bool tinted = tint != Color::White();
    const auto vertices = scratch_.Vertices();
    for (std::size_t q = 0; q + 3 < vertices.size(); q += 4) {
        InterfaceVertex out[4];
        for (int k = 0; k < 4; ++k) {
            const UiVertex& v = vertices[q + static_cast<std::size_t>(k)];
            out[k].position = m.MultiplyPointAffine({v.position.x, v.position.y, 0.0f});
            out[k].uv = v.uv;
            out[k].color = tinted ? Rgba8{Tint(v.color.r, tint.r), Tint(v.color.g, tint.g),
                                          Tint(v.color.b, tint.b), Tint(v.color.a, tint.a)}
                                  : v.color;
        }
        if (snap) {
            const float dx = std::round(out[0].position.x) - out[0].position.x;
            const float dy = std::round(out[0].position.y) - out[0].position.y;
            for (InterfaceVertex& v : out) {
                v.position.x += dx;
                v.position.y += dy;
            }
        }
        list_.AddQuad(out[0], out[1], out[2], out[3]);
    }
}

void UiSystem::Raycast(Vector2 screen, std::vector<Graphic*>& hits) const {
    hits.clear();
    SortCanvases(sorted_);
    for (std::size_t i = sorted_.size(); i-- > 0;) {
        const Canvas& canvas = *sorted_[i];
        const RectTransform* rt = canvas.Object().FindComponent<RectTransform>();
        if (!rt || !canvas.Object().ActiveInHierarchy())
            continue;
        Ray ray{{screen.x, screen.y, -1.0f}, {0.0f, 0.0f, 1.0f}};
        bool forwardOnly = false;
        if (IsWorld(canvas)) {
            const Camera* camera = canvas.EventCamera();
            if (!camera)
                continue;
            ray = camera->ScreenPointToRay({screen.x, screen.y, 0.0f});
            forwardOnly = true;
        }
        Node start;
        const bool root = canvas.IsRootCanvas();
        if (root) {
            rt->PlaceAsRoot(canvas, start.rect, start.toRoot);
        } else {
            const SceneObject* parent = canvas.Object().GetTransform().Parent();
            if (!NodeOf(*parent, start) || !InsideMasksAbove(*parent, screen))
                continue;
        }
        HitTree(canvas.Object(), start, root, true, ray, forwardOnly, hits);
    }
}

bool UiSystem::InsideMasksAbove(const SceneObject& object, Vector2 screen) const {
    for (const SceneObject* o = &object; o; o = o->GetTransform().Parent()) {
        const RectTransform* rt = o->FindComponent<RectTransform>();
        if (!rt)
            return true;
        if (const RectMask* mask = rt->mask_.Get(); mask && mask->Enabled())
            if (!rt->ContainsScreenPoint(screen))
                return false;
        if (const Canvas* c = rt->canvas_.Get(); c && c->IsRootCanvas())
            return true;
    }
    return true;
}

void UiSystem::HitTree(const SceneObject& object, const Node& parent, bool isRoot, bool layerStart,
                       const Ray& ray, bool forwardOnly, std::vector<Graphic*>& hits) const {
    if (!object.ActiveInHierarchy())
        return;
    Node node;
    const RectTransform* rt = nullptr;
    if (!Enter(object, parent, isRoot, node, rt) || DrawnElsewhere(*rt, layerStart))
        return;
    Vector2 local;
    const bool onPlane =
        RectTransform::RayToLocal(ray.origin, ray.direction, node.toRoot, forwardOnly, local);
    const bool inside = onPlane && node.rect.Contains(local);
    // Outside a mask nothing below it can be hit.
    if (const RectMask* mask = rt->mask_.Get(); mask && mask->Enabled() && !inside)
        return;
    // Later siblings draw on top, and children on top of their parent.
    const Transform& t = object.GetTransform();
    for (std::size_t i = t.ChildCount(); i-- > 0;)
        HitTree(t.Child(i), node, false, false, ray, forwardOnly, hits);
    if (!inside || !node.blocks)
        return;
    if (Graphic* g = rt->graphic_.Get(); g && g->IsLive() && g->raycastTarget)
        hits.push_back(g);
}

} // namespace engine
