#pragma once
// Sliders: a value between a minimum and a maximum, shown by a fill and a handle.

#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_call.hpp"

namespace engine {

class RectTransform;

/// Which way a slider or scroll bar grows.
enum class SlideDirection : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumNames<SlideDirection> {
    static constexpr EnumName<SlideDirection> kNames[] = {
        {"LeftToRight", SlideDirection::LeftToRight},
        {"RightToLeft", SlideDirection::RightToLeft},
        {"BottomToTop", SlideDirection::BottomToTop},
        {"TopToBottom", SlideDirection::TopToBottom}};
};

namespace detail {
// 0 for the horizontal directions, 1 for the vertical ones.
inline int SlideAxis(SlideDirection d) {
    return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft ? 0 : 1;
}
inline bool SlideReversed(SlideDirection d) {
    return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom;
}
} // namespace detail

/// A value from minValue to maxValue (whole numbers only when asked). The fill rectangle
/// spans from the start of its parent to the value (or, when it is a filled Image, fills
/// that fraction); the handle sits at the value. Pressing anywhere on the slider moves the
/// value under the pointer and dragging follows it (pressing the handle keeps the offset
/// to its middle); the direction keys along its axis step it (by 1 for whole numbers,
/// else a tenth of the range); the others navigate away.
class Slider : public Selectable {
public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SlideDirection direction = SlideDirection::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    float value = 0.0f;
    UiCallList<float> onValueChanged;

    static void Describe(TypeBuilder& b);

    float Value() const { return value; }
    /// Limits (and rounds) the value; onValueChanged runs when it changes.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    /// Where the value lies from minValue (0) to maxValue (1).
    float NormalizedValue() const;
    void SetNormalizedValue(float n);

    std::uint32_t HandledPointerEvents() const override;
    void OnPointerDown(PointerInfo& data) override;
    void OnPrepareDrag(PointerInfo& data) override;
    void OnDrag(PointerInfo& data) override;
    void OnMove(MoveDirection direction) override;

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    void FollowPointer(const PointerInfo& data);
    RectTransform* Container() const;
    Vector2 grabOffset_;
    float shownValue_ = -1.0f;
};

} // namespace engine
