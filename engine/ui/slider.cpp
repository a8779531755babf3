#include "engine/ui/slider.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/math/scalar.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

#include <cmath>

namespace engine {

void Slider::Describe(TypeBuilder& b) {
    Selectable::Describe(b);
    b.Field<&Slider::fillRect>("fillRect")
        .Field<&Slider::handleRect>("handleRect")
        .Field<&Slider::direction>("direction")
        .Field<&Slider::minValue>("minValue")
        .Field<&Slider::maxValue>("maxValue")
        .Field<&Slider::wholeNumbers>("wholeNumbers")
        .Field<&Slider::value>("value")
        .Field<&Slider::onValueChanged>("onValueChanged");
}

float Slider::Clamp(float v) const {
    const float lo = scalar::Min(minValue, maxValue);
    const float hi = scalar::Max(minValue, maxValue);
    v = scalar::Clamp(v, lo, hi);
    if (wholeNumbers)
        v = std::round(v);
    return v;
}

float Slider::NormalizedValue() const {
    if (maxValue == minValue)
        return 0.0f;
    return scalar::Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) {
    SetValue(scalar::Lerp(minValue, maxValue, scalar::Clamp01(n)));
}

void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    const bool changed = v != value;
    value = v;
    UpdateVisuals();
    if (changed && notify)
        onValueChanged.Invoke(value);
}

void Slider::UpdateVisuals() {
    shownValue_ = value;
    const int axis = detail::SlideAxis(direction);
    const bool reversed = detail::SlideReversed(direction);
    const float n = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        Vector2 lo{0.0f, 0.0f};
        Vector2 hi{1.0f, 1.0f};
        auto* image = fill->Object().FindComponent<Image>();
        if (image && image->type == ImageType::Filled) {
            image->SetFillAmount(n);
        } else if (reversed) {
            lo[axis] = 1.0f - n;
        } else {
            hi[axis] = n;
        }
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vector2 lo{0.0f, 0.0f};
        Vector2 hi{1.0f, 1.0f};
        lo[axis] = hi[axis] = reversed ? 1.0f - n : n;
        handle->SetAnchors(lo, hi);
    }
}

RectTransform* Slider::Container() const {
    // The handle moves inside its parent (the slide area), the fill inside its own.
    const RectTransform* inner = handleRect.Get() ? handleRect.Get() : fillRect.Get();
    if (!inner)
        return Object().FindComponent<RectTransform>();
    SceneObject* parent = inner->Object().GetTransform().Parent();
    auto* rt = parent ? parent->FindComponent<RectTransform>() : nullptr;
    return rt ? rt : Object().FindComponent<RectTransform>();
}

void Slider::FollowPointer(const PointerInfo& data) {
    RectTransform* area = Container();
    Vector2 local;
    if (!area || !area->ScreenPointToLocal(data.position, local))
        return;
    const int axis = detail::SlideAxis(direction);
    const Rect r = area->GetRect();
    const float length = r.Size()[axis];
    if (length <= 0.0f)
        return;
    float n = (local[axis] - grabOffset_[axis] - r.Min()[axis]) / length;
    if (detail::SlideReversed(direction))
        n = 1.0f - n;
    SetNormalizedValue(n);
}

std::uint32_t Slider::HandledPointerEvents() const {
    return Selectable::HandledPointerEvents() | kPointerPrepareDrag | kPointerDrag;
}

void Slider::OnPointerDown(PointerInfo& data) {
    Selectable::OnPointerDown(data);
    if (!IsInteractable())
        return;
    grabOffset_ = {};
    // Pressing the handle keeps it where it was grabbed instead of jumping its middle
    // under the pointer.
    RectTransform* handle = handleRect.Get();
    RectTransform* area = Container();
    if (handle && area && handle->ContainsScreenPoint(data.position)) {
        Vector2 pointer;
        if (area->ScreenPointToLocal(data.position, pointer)) {
            Vector2 middle;
            const Vector2 middleScreen = handle->LocalToScreen(handle->GetRect().Center());
            if (area->ScreenPointToLocal(middleScreen, middle))
                grabOffset_ = pointer - middle;
        }
        return;
    }
    FollowPointer(data);
}

void Slider::OnPrepareDrag(PointerInfo& data) {
    data.dragAfterThreshold = false;
}

void Slider::OnDrag(PointerInfo& data) {
    if (IsInteractable())
        FollowPointer(data);
}

void Slider::OnMove(MoveDirection move) {
    if (!IsInteractable()) {
        Navigate(move);
        return;
    }
    const int axis = detail::SlideAxis(direction);
    int sign = 0;
    if (axis == 0 && move == MoveDirection::Right)
        sign = 1;
    else if (axis == 0 && move == MoveDirection::Left)
        sign = -1;
    else if (axis == 1 && move == MoveDirection::Up)
        sign = 1;
    else if (axis == 1 && move == MoveDirection::Down)
        sign = -1;
    if (sign == 0) {
        Navigate(move);
        return;
    }
    if (detail::SlideReversed(direction))
        sign = -sign;
    const float step = wholeNumbers ? 1.0f : (maxValue - minValue) * 0.1f;
    SetValue(value + static_cast<float>(sign) * step);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    value = Clamp(value);
    UpdateVisuals();
}

void Slider::OnFrame() {
    Selectable::OnFrame();
    // A value written straight into the field still moves the fill and handle.
    if (value != shownValue_)
        Set(value, false);
}

} // namespace engine
