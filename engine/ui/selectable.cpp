#include "engine/ui/selectable.hpp"

#include "engine/core/engine.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"

#include <algorithm>

namespace engine {

void ColorBlock::Describe(TypeBuilder& b) {
    b.Field<&ColorBlock::normalColor>("normalColor")
        .Field<&ColorBlock::highlightedColor>("highlightedColor")
        .Field<&ColorBlock::pressedColor>("pressedColor")
        .Field<&ColorBlock::selectedColor>("selectedColor")
        .Field<&ColorBlock::disabledColor>("disabledColor")
        .Field<&ColorBlock::colorMultiplier>("colorMultiplier")
        .Field<&ColorBlock::fadeDuration>("fadeDuration");
}

void Selectable::Describe(TypeBuilder& b) {
    b.Field<&Selectable::interactable>("interactable")
        .Field<&Selectable::transition>("transition")
        .Field<&Selectable::targetGraphic>("targetGraphic")
        .Field<&Selectable::colors>("colors")
        .Field<&Selectable::navigation>("navigation")
        .Field<&Selectable::selectOnUp>("selectOnUp")
        .Field<&Selectable::selectOnDown>("selectOnDown")
        .Field<&Selectable::selectOnLeft>("selectOnLeft")
        .Field<&Selectable::selectOnRight>("selectOnRight");
}

bool Selectable::IsInteractable() const {
    return interactable && IsLive() && GroupsInteractable(Object());
}

void Selectable::SetInteractable(bool value) {
    if (interactable == value)
        return;
    interactable = value;
    if (!value && selected_)
        if (auto* events = GetEngine().GetService<EventSystem>())
            events->SetSelected(nullptr);
    RefreshState(false);
}

SelectionState Selectable::CurrentState() const {
    if (!IsInteractable())
        return SelectionState::Disabled;
    if ((pointerDown_ && hovers_ > 0) ||
        (flashUntil_ >= 0.0 && GetEngine().GetTime().RealSinceStart() < flashUntil_))
        return SelectionState::Pressed;
    if (selected_)
        return SelectionState::Selected;
    if (hovers_ > 0)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    if (auto* events = GetEngine().GetService<EventSystem>())
        events->SetSelected(&Object());
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get())
        return g;
    return Object().FindComponent<Graphic>();
}

Rect Selectable::ScreenRect() const {
    const auto* rt = Object().FindComponent<RectTransform>();
    if (!rt)
        return {};
    Vector2 corners[4];
    rt->GetScreenCorners(corners);
    Vector2 lo = corners[0];
    Vector2 hi = corners[0];
    for (const Vector2& c : corners) {
        lo = Vector2::Min(lo, c);
        hi = Vector2::Max(hi, c);
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

namespace {

Vector2 DirectionVector(MoveDirection d) {
    switch (d) {
    case MoveDirection::Left:
        return Vector2::Left();
    case MoveDirection::Right:
        return Vector2::Right();
    case MoveDirection::Up:
        return Vector2::Up();
    case MoveDirection::Down:
        return Vector2::Down();
    case MoveDirection::None:
        break;
    }
    return {};
}

} // namespace

Selectable* Selectable::FindNeighbour(MoveDirection direction) const {
    switch (navigation) {
    case NavigationMode::None:
        return nullptr;
    case NavigationMode::Explicit: {
        const Ref<Selectable>* r = nullptr;
        switch (direction) {
        case MoveDirection::Up:
            r = &selectOnUp;
            break;
        case MoveDirection::Down:
            r = &selectOnDown;
            break;
        case MoveDirection::Left:
            r = &selectOnLeft;
            break;
        case MoveDirection::Right:
            r = &selectOnRight;
            break;
        case MoveDirection::None:
            return nullptr;
        }
        Selectable* s = r->Get();
        return s && s->IsInteractable() ? s : nullptr;
    }
    case NavigationMode::Horizontal:
        if (direction != MoveDirection::Left && direction != MoveDirection::Right)
            return nullptr;
        break;
    case NavigationMode::Vertical:
        if (direction != MoveDirection::Up && direction != MoveDirection::Down)
            return nullptr;
        break;
    case NavigationMode::Automatic:
        break;
    }
    const Vector2 dir = DirectionVector(direction);
    if (dir.SqrMagnitude() == 0.0f)
        return nullptr;
    // Measure from the middle of the edge facing the direction, so a wide neighbour
    // beside a narrow one is not skipped; prefer what lies straight ahead and near:
    // the score is the cosine to the direction over the distance.
    const Rect mine = ScreenRect();
    const Vector2 origin = mine.Center() + Vector2::Scale(dir, mine.Size() * 0.5f);
    Selectable* best = nullptr;
    float bestScore = 0.0f;
    for (Selectable* s : all_) {
        if (s == this || &s->GetEngine() != &GetEngine() || s->navigation == NavigationMode::None ||
            !s->IsInteractable())
            continue;
        const Vector2 d = s->ScreenRect().Center() - origin;
        const float along = Vector2::Dot(dir, d);
        if (along <= 0.0f)
            continue;
        const float score = along / d.SqrMagnitude();
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

void Selectable::Navigate(MoveDirection direction) {
    if (Selectable* next = FindNeighbour(direction))
        next->Select();
}

std::uint32_t Selectable::HandledPointerEvents() const {
    return kPointerEnter | kPointerExit | kPointerDown | kPointerUp;
}

std::uint32_t Selectable::HandledSelectEvents() const {
    return kSelect | kDeselect | kMove;
}

void Selectable::OnPointerEnter(PointerInfo&) {
    ++hovers_;
    RefreshState(false);
}

void Selectable::OnPointerExit(PointerInfo&) {
    hovers_ = std::max(0, hovers_ - 1);
    RefreshState(false);
}

void Selectable::OnPointerDown(PointerInfo&) {
    if (!IsInteractable())
        return;
    pointerDown_ = true;
    Select();
    RefreshState(false);
}

void Selectable::OnPointerUp(PointerInfo&) {
    pointerDown_ = false;
    RefreshState(false);
}

void Selectable::OnSelect() {
    selected_ = true;
    RefreshState(false);
    // Selected by keys onto a row a scroll view hides: scroll it into view.
    if (auto* rt = Object().FindComponent<RectTransform>())
        if (SceneObject* parent = Object().GetTransform().Parent())
            if (auto* scroll = parent->FindComponentAbove<ScrollRect>())
                scroll->Reveal(*rt);
}

void Selectable::OnDeselect() {
    selected_ = false;
    RefreshState(false);
}

void Selectable::OnMove(MoveDirection direction) {
    Navigate(direction);
}

void Selectable::OnEnable() {
    all_.push_back(this);
    RefreshState(true);
}

void Selectable::OnDisable() {
    std::erase(all_, this);
    hovers_ = 0;
    pointerDown_ = false;
    if (selected_) {
        selected_ = false;
        if (auto* events = GetEngine().GetService<EventSystem>())
            if (events->Selected() == &Object())
                events->SetSelected(nullptr);
    }
    RefreshState(true);
}

void Selectable::OnFrame() {
    // A CanvasGroup above can switch interaction off at any time without telling us.
    const SelectionState state = CurrentState();
    if (state != shown_ || !hasShown_) {
        shown_ = state;
        hasShown_ = true;
        ApplyState(state, false);
    }
}

void Selectable::FlashPressed(float seconds) {
    flashUntil_ = GetEngine().GetTime().RealSinceStart() + static_cast<double>(seconds);
    RefreshState(false);
}

void Selectable::RefreshState(bool instant) {
    shown_ = CurrentState();
    hasShown_ = true;
    ApplyState(shown_, instant);
}

void Selectable::ApplyState(SelectionState state, bool instant) {
    if (transition != SelectableTransition::ColorTint)
        return;
    Graphic* g = TargetGraphic();
    if (!g)
        return;
    Color tint = colors.normalColor;
    switch (state) {
    case SelectionState::Normal:
        break;
    case SelectionState::Highlighted:
        tint = colors.highlightedColor;
        break;
    case SelectionState::Pressed:
        tint = colors.pressedColor;
        break;
    case SelectionState::Selected:
        tint = colors.selectedColor;
        break;
    case SelectionState::Disabled:
        tint = colors.disabledColor;
        break;
    }
    tint = tint * colors.colorMultiplier;
    g->FadeColorTo(tint, instant ? 0.0f : colors.fadeDuration, true);
}

} // namespace engine
