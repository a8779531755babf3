#pragma once
// Scroll views: content larger than its viewport, moved by dragging, the wheel or its
// scroll bars, with inertia after a flick and an elastic or hard stop at the ends.

#include "engine/core/behaviour.hpp"
#include "engine/math/rect.hpp"
#include "engine/ui/ui_call.hpp"
#include "engine/ui/ui_events.hpp"

namespace engine {

class RectTransform;
class Scrollbar;

/// What happens when the content is moved past its ends.
enum class ScrollMovement : std::uint8_t {
    /// Nothing stops it.
    Unrestricted,
    /// It can be pulled past an end with growing resistance and springs back on release.
    Elastic,
    /// It stops at the ends.
    Clamped,
};

template <>
struct EnumNames<ScrollMovement> {
    static constexpr EnumName<ScrollMovement> kNames[] = {
        {"Unrestricted", ScrollMovement::Unrestricted},
        {"Elastic", ScrollMovement::Elastic},
        {"Clamped", ScrollMovement::Clamped}};
};

/// Moves `content` (a child of `viewport`, which is this object's rectangle when unset)
/// along the enabled axes. A drag moves it with the pointer; on release it keeps its
/// speed, slowing by `decelerationRate` per second (the speed left after one second), when
/// `inertia` is on; past an end an elastic view springs back over about `elasticity`
/// seconds. Times are real seconds, so a paused game still scrolls its menus.
///
/// The normalised position is (0, 0) with the content's bottom-left corner at the
/// viewport's, (1, 1) with its top-right corner at the viewport's: 0 horizontally shows
/// the left end, 1 vertically shows the top. Scroll bars set here show and drive it.
class ScrollRect : public Behaviour, public PointerHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    ScrollMovement movementType = ScrollMovement::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    /// Canvas units per wheel notch.
    float scrollSensitivity = 20.0f;
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;
    /// Runs with the normalised position whenever the content moves.
    UiCallList<Vector2> onValueChanged;

    static void Describe(TypeBuilder& b);

    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);

    /// Canvas units per second.
    Vector2 Velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool IsDragging() const { return dragging_; }
    /// Moves the content the least distance that brings `target` (something inside it)
    /// wholly into view, at once; the selection moving by keys onto a hidden row does
    /// this.
    void Reveal(const RectTransform& target);
    /// The content's rectangle in the viewport's space, and the viewport's own.
    Rect ContentBounds() const;
    Rect ViewBounds() const;

    std::uint32_t HandledPointerEvents() const override;
    void OnPrepareDrag(PointerInfo& data) override;
    void OnBeginDrag(PointerInfo& data) override;
    void OnDrag(PointerInfo& data) override;
    void OnEndDrag(PointerInfo& data) override;
    void OnScroll(PointerInfo& data) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnAfterFrame() override;

private:
    RectTransform* View() const;
    // How far the content must move to end up inside its limits after moving by `delta`.
    Vector2 Offset(Vector2 delta) const;
    void SetContentPosition(Vector2 position);
    void SetNormalized(int axis, float value);
    void UpdateScrollbars();
    void Notify();

    Vector2 velocity_;
    Vector2 pointerStart_;
    Vector2 contentStart_;
    Vector2 previousPosition_;
    Vector2 lastNotified_{-1.0f, -1.0f};
    bool dragging_ = false;
    int hListener_ = 0;
    int vListener_ = 0;
    Ref<Scrollbar> hListening_;
    Ref<Scrollbar> vListening_;
};

} // namespace engine
