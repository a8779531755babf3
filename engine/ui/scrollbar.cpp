#include "engine/ui/scrollbar.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/math/scalar.hpp"
#include "engine/ui/rect_transform.hpp"

#include <cmath>

namespace engine {

void Scrollbar::Describe(TypeBuilder& b) {
    Selectable::Describe(b);
    b.Field<&Scrollbar::handleRect>("handleRect")
        .Field<&Scrollbar::direction>("direction")
        .Field<&Scrollbar::value>("value")
        .Field<&Scrollbar::size>("size")
        .Field<&Scrollbar::numberOfSteps>("numberOfSteps")
        .Field<&Scrollbar::onValueChanged>("onValueChanged");
}

float Scrollbar::Snap(float v) const {
    v = scalar::Clamp01(v);
    if (numberOfSteps > 1) {
        const float stops = static_cast<float>(numberOfSteps - 1);
        v = std::round(v * stops) / stops;
    }
    return v;
}

void Scrollbar::Set(float v, bool notify) {
    v = Snap(v);
    const bool changed = v != value;
    value = v;
    UpdateVisuals();
    if (changed && notify)
        onValueChanged.Invoke(value);
}

void Scrollbar::SetSize(float s) {
    size = scalar::Clamp01(s);
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    shownValue_ = value;
    shownSize_ = size;
    RectTransform* handle = handleRect.Get();
    if (!handle)
        return;
    const int axis = detail::SlideAxis(direction);
    float start = value * (1.0f - size);
    if (detail::SlideReversed(direction))
        start = 1.0f - size - start;
    Vector2 lo{0.0f, 0.0f};
    Vector2 hi{1.0f, 1.0f};
    lo[axis] = start;
    hi[axis] = start + size;
    handle->SetAnchors(lo, hi);
}

RectTransform* Scrollbar::Track() const {
    if (const RectTransform* handle = handleRect.Get())
        if (SceneObject* parent = handle->Object().GetTransform().Parent())
            if (auto* rt = parent->FindComponent<RectTransform>())
                return rt;
    return Object().FindComponent<RectTransform>();
}

void Scrollbar::FollowPointer(const PointerInfo& data) {
    RectTransform* track = Track();
    Vector2 local;
    if (!track || !track->ScreenPointToLocal(data.position, local))
        return;
    const int axis = detail::SlideAxis(direction);
    const Rect r = track->GetRect();
    const float length = r.Size()[axis];
    const float room = length * (1.0f - size); // how far the handle can travel
    if (room <= 0.0f)
        return;
    // Where the handle's start edge goes so that the grab point stays under the pointer.
    const float handleStart =
        local[axis] - grabOffset_[axis] - r.Min()[axis] - length * size * 0.5f;
    float v = handleStart / room;
    if (detail::SlideReversed(direction))
        v = 1.0f - v;
    SetValue(v);
}

std::uint32_t Scrollbar::HandledPointerEvents() const {
    return Selectable::HandledPointerEvents() | kPointerPrepareDrag | kPointerDrag;
}

void Scrollbar::OnPointerDown(PointerInfo& data) {
    Selectable::OnPointerDown(data);
    if (!IsInteractable())
        return;
    grabOffset_ = {};
    RectTransform* handle = handleRect.Get();
    RectTransform* track = Track();
    if (handle && track && handle->ContainsScreenPoint(data.position)) {
        Vector2 pointer;
        Vector2 middle;
        if (track->ScreenPointToLocal(data.position, pointer) &&
            track->ScreenPointToLocal(handle->LocalToScreen(handle->GetRect().Center()), middle))
            grabOffset_ = pointer - middle;
        return;
    }
    FollowPointer(data);
}

void Scrollbar::OnPrepareDrag(PointerInfo& data) {
    data.dragAfterThreshold = false;
}

void Scrollbar::OnDrag(PointerInfo& data) {
    if (IsInteractable())
        FollowPointer(data);
}

void Scrollbar::OnMove(MoveDirection move) {
    const int axis = detail::SlideAxis(direction);
    int sign = 0;
    if (axis == 0 && (move == MoveDirection::Left || move == MoveDirection::Right))
        sign = move == MoveDirection::Right ? 1 : -1;
    if (axis == 1 && (move == MoveDirection::Up || move == MoveDirection::Down))
        sign = move == MoveDirection::Up ? 1 : -1;
    if (sign == 0 || !IsInteractable()) {
        Navigate(move);
        return;
    }
    if (detail::SlideReversed(direction))
        sign = -sign;
    const float step = numberOfSteps > 1 ? 1.0f / static_cast<float>(numberOfSteps - 1) : 0.1f;
    SetValue(value + static_cast<float>(sign) * step);
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    value = Snap(value);
    size = scalar::Clamp01(size);
    UpdateVisuals();
}

void Scrollbar::OnFrame() {
    Selectable::OnFrame();
    if (value != shownValue_ || size != shownSize_)
        Set(value, false);
}

} // namespace engine
