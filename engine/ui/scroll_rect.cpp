#include "engine/ui/scroll_rect.hpp"

#include "engine/core/engine.hpp"
#include "engine/math/scalar.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scrollbar.hpp"

#include <cmath>

namespace engine {

namespace {

// The pull past an end that a drag of `overshoot` beyond it shows: it grows ever more
// slowly and never reaches the view's size.
float RubberDelta(float overshoot, float viewSize) {
    if (viewSize <= 0.0f)
        return 0.0f;
    const float pulled =
        (1.0f - 1.0f / (std::fabs(overshoot) * 0.55f / viewSize + 1.0f)) * viewSize;
    return overshoot < 0.0f ? -pulled : pulled;
}

} // namespace

void ScrollRect::Describe(TypeBuilder& b) {
    b.Field<&ScrollRect::content>("content")
        .Field<&ScrollRect::viewport>("viewport")
        .Field<&ScrollRect::horizontal>("horizontal")
        .Field<&ScrollRect::vertical>("vertical")
        .Field<&ScrollRect::movementType>("movementType")
        .Field<&ScrollRect::elasticity>("elasticity")
        .Field<&ScrollRect::inertia>("inertia")
        .Field<&ScrollRect::decelerationRate>("decelerationRate")
        .Field<&ScrollRect::scrollSensitivity>("scrollSensitivity")
        .Field<&ScrollRect::horizontalScrollbar>("horizontalScrollbar")
        .Field<&ScrollRect::verticalScrollbar>("verticalScrollbar")
        .Field<&ScrollRect::onValueChanged>("onValueChanged");
}

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get())
        return v;
    return Object().FindComponent<RectTransform>();
}

Rect ScrollRect::ViewBounds() const {
    const RectTransform* view = View();
    return view ? view->GetRect() : Rect{};
}

Rect ScrollRect::ContentBounds() const {
    const RectTransform* view = View();
    const RectTransform* c = content.Get();
    if (!view || !c)
        return {};
    const Rect r = c->GetRect();
    Vector2 lo;
    Vector2 hi;
    if (!view->ScreenPointToLocal(c->LocalToScreen(r.Min()), lo) ||
        !view->ScreenPointToLocal(c->LocalToScreen(r.Max()), hi))
        return {};
    Rect bounds = Rect::MinMaxRect(scalar::Min(lo.x, hi.x), scalar::Min(lo.y, hi.y),
                                   scalar::Max(lo.x, hi.x), scalar::Max(lo.y, hi.y));
    // Content smaller than the view acts as if it filled the view, grown about its pivot,
    // so it rests where its pivot puts it instead of at either end.
    const Rect v = ViewBounds();
    const Vector2 pivot = c->pivot;
    if (bounds.width < v.width) {
        const float excess = v.width - bounds.width;
        bounds.x -= excess * pivot.x;
        bounds.width = v.width;
    }
    if (bounds.height < v.height) {
        const float excess = v.height - bounds.height;
        bounds.y -= excess * pivot.y;
        bounds.height = v.height;
    }
    return bounds;
}

Vector2 ScrollRect::Offset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == ScrollMovement::Unrestricted)
        return offset;
    const Rect c = ContentBounds();
    const Rect v = ViewBounds();
    const bool axes[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!axes[axis])
            continue;
        const float lo = c.Min()[axis] + delta[axis];
        const float hi = c.Max()[axis] + delta[axis];
        if (lo > v.Min()[axis])
            offset[axis] = v.Min()[axis] - lo;
        else if (hi < v.Max()[axis])
            offset[axis] = v.Max()[axis] - hi;
    }
    return offset;
}

Vector2 ScrollRect::NormalizedPosition() const {
    const Rect c = ContentBounds();
    const Rect v = ViewBounds();
    Vector2 n;
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = c.Size()[axis] - v.Size()[axis];
        if (hidden <= 0.0f)
            n[axis] = v.Min()[axis] > c.Min()[axis] ? 1.0f : 0.0f;
        else
            n[axis] = (v.Min()[axis] - c.Min()[axis]) / hidden;
    }
    return n;
}

void ScrollRect::SetNormalized(int axis, float value) {
    RectTransform* c = content.Get();
    if (!c)
        return;
    const Rect cb = ContentBounds();
    const Rect vb = ViewBounds();
    const float hidden = cb.Size()[axis] - vb.Size()[axis];
    const float wantedMin = vb.Min()[axis] - value * scalar::Max(hidden, 0.0f);
    Vector2 position = c->anchoredPosition;
    position[axis] += wantedMin - cb.Min()[axis];
    velocity_[axis] = 0.0f;
    SetContentPosition(position);
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
    SetNormalized(0, position.x);
    SetNormalized(1, position.y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    SetNormalized(0, x);
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
    SetNormalized(1, y);
}

void ScrollRect::SetContentPosition(Vector2 position) {
    RectTransform* c = content.Get();
    if (!c)
        return;
    const Vector2 current = c->anchoredPosition;
    if (!horizontal)
        position.x = current.x;
    if (!vertical)
        position.y = current.y;
    if (position.x == current.x && position.y == current.y)
        return;
    c->SetAnchoredPosition(position);
    UpdateScrollbars();
    Notify();
}

void ScrollRect::UpdateScrollbars() {
    const Rect cb = ContentBounds();
    const Rect vb = ViewBounds();
    const Vector2 n = NormalizedPosition();
    if (Scrollbar* h = horizontalScrollbar.Get()) {
        h->SetSize(cb.width > 0.0f ? scalar::Clamp01(vb.width / cb.width) : 1.0f);
        h->SetValueWithoutNotify(n.x);
    }
    if (Scrollbar* v = verticalScrollbar.Get()) {
        v->SetSize(cb.height > 0.0f ? scalar::Clamp01(vb.height / cb.height) : 1.0f);
        v->SetValueWithoutNotify(n.y);
    }
}

void ScrollRect::Notify() {
    const Vector2 n = NormalizedPosition();
    if (n.x == lastNotified_.x && n.y == lastNotified_.y)
        return;
    lastNotified_ = n;
    onValueChanged.Invoke(n);
}

void ScrollRect::Reveal(const RectTransform& target) {
    const RectTransform* view = View();
    RectTransform* c = content.Get();
    if (!view || !c || !target.Object().GetTransform().IsChildOf(c->Object()))
        return;
    const Rect r = target.GetRect();
    Vector2 lo;
    Vector2 hi;
    if (!view->ScreenPointToLocal(target.LocalToScreen(r.Min()), lo) ||
        !view->ScreenPointToLocal(target.LocalToScreen(r.Max()), hi))
        return;
    const Vector2 min = Vector2::Min(lo, hi);
    const Vector2 max = Vector2::Max(lo, hi);
    const Rect v = ViewBounds();
    Vector2 delta;
    for (int axis = 0; axis < 2; ++axis) {
        // Something larger than the view shows its start (left, top).
        if (axis == 1 && max[1] > v.Max()[1])
            delta[1] = v.Max()[1] - max[1];
        else if (axis == 1 && min[1] < v.Min()[1])
            delta[1] = v.Min()[1] - min[1];
        else if (axis == 0 && min[0] < v.Min()[0])
            delta[0] = v.Min()[0] - min[0];
        else if (axis == 0 && max[0] > v.Max()[0])
            delta[0] = v.Max()[0] - max[0];
    }
    if (delta.x == 0.0f && delta.y == 0.0f)
        return;
    velocity_ = {};
    SetContentPosition(c->anchoredPosition + delta);
}

std::uint32_t ScrollRect::HandledPointerEvents() const {
    return kPointerPrepareDrag | kPointerBeginDrag | kPointerDrag | kPointerEndDrag |
           kPointerScroll;
}

void ScrollRect::OnPrepareDrag(PointerInfo&) {
    // A finger on a moving list stops it.
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerInfo& data) {
    const RectTransform* view = View();
    const RectTransform* c = content.Get();
    // From where the press began: past the threshold the content catches up with the
    // finger instead of lagging the threshold behind it.
    if (!view || !c || !view->ScreenPointToLocal(data.pressPosition, pointerStart_))
        return;
    contentStart_ = c->anchoredPosition;
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerInfo& data) {
    const RectTransform* view = View();
    const RectTransform* c = content.Get();
    Vector2 local;
    if (!dragging_ || !view || !c || !view->ScreenPointToLocal(data.position, local))
        return;
    Vector2 position = contentStart_ + (local - pointerStart_);
    const Vector2 offset = Offset(position - c->anchoredPosition);
    position += offset;
    if (movementType == ScrollMovement::Elastic) {
        const Rect v = ViewBounds();
        if (offset.x != 0.0f)
            position.x -= RubberDelta(offset.x, v.width);
        if (offset.y != 0.0f)
            position.y -= RubberDelta(offset.y, v.height);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerInfo&) {
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerInfo& data) {
    const RectTransform* c = content.Get();
    if (!c)
        return;
    // Wheel away from the player shows what lies above (or, in a sideways list, left).
    Vector2 delta{0.0f, -data.scrollDelta.y};
    if (horizontal && !vertical)
        delta = {data.scrollDelta.y, 0.0f};
    Vector2 position = c->anchoredPosition + delta * scrollSensitivity;
    if (movementType == ScrollMovement::Clamped)
        position += Offset(position - c->anchoredPosition);
    SetContentPosition(position);
}

void ScrollRect::OnEnable() {
    if (Scrollbar* h = horizontalScrollbar.Get()) {
        hListening_ = Ref<Scrollbar>(h);
        hListener_ = h->onValueChanged.AddListener([this](float v) { SetNormalized(0, v); });
    }
    if (Scrollbar* v = verticalScrollbar.Get()) {
        vListening_ = Ref<Scrollbar>(v);
        vListener_ = v->onValueChanged.AddListener([this](float y) { SetNormalized(1, y); });
    }
    if (RectTransform* c = content.Get())
        previousPosition_ = c->anchoredPosition;
    UpdateScrollbars();
}

void ScrollRect::OnDisable() {
    if (Scrollbar* h = hListening_.Get())
        h->onValueChanged.RemoveListener(hListener_);
    if (Scrollbar* v = vListening_.Get())
        v->onValueChanged.RemoveListener(vListener_);
    hListening_ = nullptr;
    vListening_ = nullptr;
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::OnAfterFrame() {
    RectTransform* c = content.Get();
    if (!c)
        return;
    const float dt = GetEngine().GetTime().RealDeltaTime();
    if (dt <= 0.0f)
        return;
    const Vector2 offset = Offset({});
    if (!dragging_ &&
        (offset.x != 0.0f || offset.y != 0.0f || velocity_.x != 0.0f || velocity_.y != 0.0f)) {
        Vector2 position = c->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == ScrollMovement::Elastic && offset[axis] != 0.0f) {
                float speed = velocity_[axis];
                position[axis] = scalar::SmoothDamp(position[axis], position[axis] + offset[axis],
                                                    speed, elasticity, scalar::kInfinity, dt);
                velocity_[axis] = std::fabs(speed) < 1.0f ? 0.0f : speed;
            } else if (inertia) {
                velocity_[axis] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity_[axis]) < 1.0f)
                    velocity_[axis] = 0.0f;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0.0f;
            }
        }
        if (movementType == ScrollMovement::Clamped)
            position += Offset(position - c->anchoredPosition);
        SetContentPosition(position);
    }
    if (dragging_ && inertia) {
        const Vector2 now = (c->anchoredPosition - previousPosition_) / dt;
        velocity_ = Vector2::Lerp(velocity_, now, dt * 10.0f);
    }
    previousPosition_ = c->anchoredPosition;
}

} // namespace engine
