#pragma once
// Scroll bars: a handle whose length is the visible share and whose place is the value.

#include "engine/ui/slider.hpp"

namespace engine {

/// A value from 0 to 1 shown by a handle `size` (0..1) of its track long. Pressing the
/// handle and dragging moves it (keeping the grab point under the pointer); pressing the
/// track moves the handle's middle under the pointer. With numberOfSteps > 1 the value
/// snaps to that many evenly spaced stops. A scroll view drives and follows its bars.
class Scrollbar : public Selectable {
public:
    Ref<RectTransform> handleRect;
    SlideDirection direction = SlideDirection::LeftToRight;
    float value = 0.0f;
    float size = 0.2f;
    int numberOfSteps = 0;
    UiCallList<float> onValueChanged;

    static void Describe(TypeBuilder& b);

    float Value() const { return value; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    void SetSize(float s);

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
    float Snap(float v) const;
    void UpdateVisuals();
    void FollowPointer(const PointerInfo& data);
    RectTransform* Track() const;
    Vector2 grabOffset_;
    float shownValue_ = -1.0f;
    float shownSize_ = -1.0f;
};

} // namespace engine
