#include "engine/ui/event_system.hpp"

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_system.hpp"

#include <algorithm>

namespace engine {

namespace {

// Most handler components taken from one object for one event; more are ignored.
constexpr std::size_t kMaxHandlersPerObject = 8;

template <class H, class Accepts>
std::size_t CollectHandlers(SceneObject& object, Accepts accepts,
                            std::array<Ref<Component>, kMaxHandlersPerObject>& out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < object.ComponentCount() && n < out.size(); ++i) {
        Component& c = object.ComponentAt(i);
        if (c.IsDestroyed() || !c.IsLive())
            continue;
        if (auto* h = dynamic_cast<H*>(&c); h && accepts(*h))
            out[n++] = Ref<Component>(&c);
    }
    return n;
}

void Deliver(PointerHandler& h, std::uint32_t bit, PointerInfo& d) {
    switch (bit) {
    case kPointerEnter:
        h.OnPointerEnter(d);
        break;
    case kPointerExit:
        h.OnPointerExit(d);
        break;
    case kPointerDown:
        h.OnPointerDown(d);
        break;
    case kPointerUp:
        h.OnPointerUp(d);
        break;
    case kPointerClick:
        h.OnPointerClick(d);
        break;
    case kPointerPrepareDrag:
        h.OnPrepareDrag(d);
        break;
    case kPointerBeginDrag:
        h.OnBeginDrag(d);
        break;
    case kPointerDrag:
        h.OnDrag(d);
        break;
    case kPointerEndDrag:
        h.OnEndDrag(d);
        break;
    case kPointerScroll:
        h.OnScroll(d);
        break;
    default:
        break;
    }
}

void Deliver(SelectHandler& h, std::uint32_t bit, MoveDirection direction) {
    switch (bit) {
    case kSelect:
        h.OnSelect();
        break;
    case kDeselect:
        h.OnDeselect();
        break;
    case kSubmit:
        h.OnSubmit();
        break;
    case kCancel:
        h.OnCancel();
        break;
    case kMove:
        h.OnMove(direction);
        break;
    default:
        break;
    }
}

bool HasPointerHandler(const SceneObject& object, std::uint32_t bit) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& c = object.ComponentAt(i);
        if (c.IsDestroyed() || !c.IsLive())
            continue;
        if (auto* h = dynamic_cast<PointerHandler*>(&c); h && (h->HandledPointerEvents() & bit))
            return true;
    }
    return false;
}

bool HasSelectHandler(const SceneObject& object, std::uint32_t bit) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& c = object.ComponentAt(i);
        if (c.IsDestroyed() || !c.IsLive())
            continue;
        if (auto* h = dynamic_cast<SelectHandler*>(&c); h && (h->HandledSelectEvents() & bit))
            return true;
    }
    return false;
}

bool SendSelectTo(SceneObject& object, std::uint32_t bit, MoveDirection direction) {
    std::array<Ref<Component>, kMaxHandlersPerObject> handlers;
    const std::size_t n = CollectHandlers<SelectHandler>(
        object, [bit](const SelectHandler& h) { return (h.HandledSelectEvents() & bit) != 0; },
        handlers);
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = handlers[i].Get())
            Deliver(*dynamic_cast<SelectHandler*>(c), bit, direction);
    return n > 0;
}

SceneObject* ParentOf(SceneObject* o) {
    return o ? o->GetTransform().Parent() : nullptr;
}

} // namespace

EventSystem::EventSystem(Engine& engine)
    : engine_(engine) {
    engine_.SetService<EventSystem>(this);
    engine_.AddSystem(*this);
    input_ = engine_.GetService<Input>();
    if (input_)
        input_->SetPointerOverInterfaceQuery([this](Vector2 p) { return IsPointOverInterface(p); });
    else
        log::Error("EventSystem: no Input service; make the event system after the input");
    for (PointerState& p : pointers_)
        p.hoverChain.reserve(32);
    newChain_.reserve(32);
    hits_.reserve(64);
}

EventSystem::~EventSystem() {
    if (Input* input = engine_.GetService<Input>(); input && input == input_)
        input->SetPointerOverInterfaceQuery({});
    engine_.RemoveSystem(*this);
    if (engine_.GetService<EventSystem>() == this)
        engine_.SetService<EventSystem>(nullptr);
}

// --- dispatch ---

SceneObject* EventSystem::FindPointerHandler(SceneObject* object, std::uint32_t bit) {
    for (SceneObject* o = object; o; o = ParentOf(o))
        if (HasPointerHandler(*o, bit))
            return o;
    return nullptr;
}

bool EventSystem::SendPointer(SceneObject& object, std::uint32_t bit, PointerInfo& data) {
    std::array<Ref<Component>, kMaxHandlersPerObject> handlers;
    const std::size_t n = CollectHandlers<PointerHandler>(
        object, [bit](const PointerHandler& h) { return (h.HandledPointerEvents() & bit) != 0; },
        handlers);
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = handlers[i].Get())
            Deliver(*dynamic_cast<PointerHandler*>(c), bit, data);
    return n > 0;
}

SceneObject* EventSystem::SendPointerUp(SceneObject* object, std::uint32_t bit, PointerInfo& data) {
    SceneObject* target = FindPointerHandler(object, bit);
    if (target)
        SendPointer(*target, bit, data);
    return target;
}

SceneObject* EventSystem::SendSelect(SceneObject* object, std::uint32_t bit,
                                     MoveDirection direction) {
    for (SceneObject* o = object; o; o = ParentOf(o))
        if (HasSelectHandler(*o, bit)) {
            SendSelectTo(*o, bit, direction);
            return o;
        }
    return nullptr;
}

// --- selection ---

void EventSystem::SetSelected(SceneObject* object) {
    if (selecting_) {
        log::Error("EventSystem: the selection changed from inside a select or deselect "
                   "handler; ignored");
        return;
    }
    if (object == selected_.Get())
        return;
    selecting_ = true;
    SceneObject* old = selected_.Get();
    selected_ = Ref<SceneObject>(object);
    if (object)
        lastSelected_ = Ref<SceneObject>(object);
    if (old)
        SendSelectTo(*old, kDeselect, MoveDirection::None);
    if (object)
        SendSelectTo(*object, kSelect, MoveDirection::None);
    selecting_ = false;
}

// --- pointers ---

SceneObject* EventSystem::RaycastTop(Vector2 screen, Ref<Graphic>& graphic) const {
    graphic = nullptr;
    const UiSystem* ui = engine_.GetService<UiSystem>();
    if (!ui)
        return nullptr;
    hits_.clear();
    ui->Raycast(screen, hits_);
    if (hits_.empty())
        return nullptr;
    graphic = Ref<Graphic>(hits_.front());
    return &hits_.front()->Object();
}

bool EventSystem::IsPointOverInterface(Vector2 screen) const {
    Ref<Graphic> g;
    return RaycastTop(screen, g) != nullptr;
}

bool EventSystem::IsPointerOverInterface(std::int32_t pointerId) const {
    if (pointerId == Input::kMouseTouchId && input_)
        return IsPointOverInterface(input_->MousePosition());
    const PointerInfo* p = Pointer(pointerId);
    return p && IsPointOverInterface(p->position);
}

const PointerInfo* EventSystem::Pointer(std::int32_t pointerId) const {
    for (const PointerState& p : pointers_)
        if (p.inUse && p.data.pointerId == pointerId)
            return &p.data;
    return nullptr;
}

EventSystem::PointerState* EventSystem::StateFor(std::int32_t id) {
    PointerState* free = nullptr;
    for (PointerState& p : pointers_) {
        if (p.inUse && p.data.pointerId == id)
            return &p;
        if (!p.inUse && !free)
            free = &p;
    }
    if (free) {
        free->inUse = true;
        free->data = PointerInfo{};
        free->data.pointerId = id;
        free->hoverChain.clear();
    }
    return free;
}

void EventSystem::BeginFrame() {
    input_ = engine_.GetService<Input>();
    if (!input_)
        return;
    for (PointerState& p : pointers_)
        p.seen = false;

    // The mouse: hovers from its first event on (a touch screen has none).
    const Vector2 mouse = input_->MousePosition();
    const bool down = input_->GetMouseButtonDown(MouseButton::Left);
    const bool up = input_->GetMouseButtonUp(MouseButton::Left);
    if (!mouseSeen_ && (down || up || mouse.x != 0.0f || mouse.y != 0.0f))
        mouseSeen_ = true;
    if (mouseSeen_)
        if (PointerState* m = StateFor(Input::kMouseTouchId)) {
            m->seen = true;
            ProcessPointer(*m, mouse, down, up, false, true);
            const float wheel = input_->MouseWheel();
            if (wheel != 0.0f) {
                m->data.scrollDelta = {0.0f, wheel};
                SendPointerUp(m->data.hovered.Get(), kPointerScroll, m->data);
            } else {
                m->data.scrollDelta = {};
            }
        }

    for (const Touch& t : input_->Touches()) {
        if (t.id == Input::kMouseTouchId)
            continue; // the mouse is handled as itself above
        PointerState* p = StateFor(t.id);
        if (!p)
            continue;
        p->seen = true;
        const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        ProcessPointer(*p, t.position, t.phase == TouchPhase::Began, ended,
                       t.phase == TouchPhase::Canceled, false);
        if (ended)
            p->inUse = false;
    }
    // A touch that vanished without an end (the input was reset) is canceled.
    for (PointerState& p : pointers_)
        if (p.inUse && !p.seen && p.data.pointerId != Input::kMouseTouchId) {
            if (p.data.pressing)
                Release(p, true);
            Hover(p, nullptr);
            p.inUse = false;
        }

    ProcessNavigation();
}

void EventSystem::ProcessPointer(PointerState& p, Vector2 position, bool pressed, bool released,
                                 bool canceled, bool keepsHover) {
    PointerInfo& d = p.data;
    d.delta = position - d.position;
    d.position = position;
    Ref<Graphic> graphic;
    SceneObject* over = RaycastTop(position, graphic);
    d.hoveredGraphic = graphic;
    if (keepsHover || d.pressing || pressed)
        Hover(p, over);
    if (d.pressing && !pressed)
        Drag(p);
    if (released && d.pressing) {
        Release(p, canceled);
        if (!keepsHover)
            Hover(p, nullptr);
    }
    if (pressed) {
        if (d.pressing)
            Release(p, true); // a second press without a release: end the first
        Press(p);
    }
}

void EventSystem::Hover(PointerState& p, SceneObject* target) {
    p.data.hovered = Ref<SceneObject>(target);
    newChain_.clear();
    for (SceneObject* o = target; o; o = ParentOf(o))
        newChain_.push_back(Ref<SceneObject>(o));
    if (newChain_ == p.hoverChain)
        return;
    auto contains = [](const std::vector<Ref<SceneObject>>& chain, const Ref<SceneObject>& o) {
        return std::find(chain.begin(), chain.end(), o) != chain.end();
    };
    // Exits first, innermost first; then enters, outermost first.
    for (const Ref<SceneObject>& old : p.hoverChain)
        if (SceneObject* o = old.Get(); o && !contains(newChain_, old))
            SendPointer(*o, kPointerExit, p.data);
    for (auto it = newChain_.rbegin(); it != newChain_.rend(); ++it)
        if (SceneObject* o = it->Get(); o && !contains(p.hoverChain, *it))
            SendPointer(*o, kPointerEnter, p.data);
    p.hoverChain.assign(newChain_.begin(), newChain_.end());
}

void EventSystem::Press(PointerState& p) {
    PointerInfo& d = p.data;
    d.pressing = true;
    d.pressPosition = d.position;
    d.delta = {};
    d.countsAsClick = true;
    d.dragging = false;
    d.dragAfterThreshold = true;
    SceneObject* over = d.hovered.Get();

    // Pressing anything but the selection clears it; a selectable selects itself on press.
    SceneObject* selectable = nullptr;
    for (SceneObject* o = over; o && !selectable; o = ParentOf(o))
        if (auto* s = o->FindComponent<Selectable>(); s && s->IsLive())
            selectable = o;
    if (selectable != Selected())
        SetSelected(nullptr);

    SceneObject* handler = SendPointerUp(over, kPointerDown, d);
    if (!handler)
        handler = FindPointerHandler(over, kPointerClick);
    const double now = engine_.GetTime().RealSinceStart();
    if (handler && handler == p.lastPressed.Get() && now - d.clickTime < doubleClickTime)
        ++d.clickCount;
    else
        d.clickCount = 1;
    d.clickTime = now;
    d.pressed = Ref<SceneObject>(handler);
    d.rawPressed = Ref<SceneObject>(over);
    p.lastPressed = d.pressed;
    d.dragged = Ref<SceneObject>(FindPointerHandler(over, kPointerDrag));
    if (SceneObject* dragged = d.dragged.Get())
        SendPointer(*dragged, kPointerPrepareDrag, d);
}

void EventSystem::Release(PointerState& p, bool canceled) {
    PointerInfo& d = p.data;
    SceneObject* pressed = d.pressed.Get();
    if (pressed)
        SendPointer(*pressed, kPointerUp, d);
    if (!canceled && pressed && d.countsAsClick &&
        FindPointerHandler(d.hovered.Get(), kPointerClick) == pressed)
        SendPointer(*pressed, kPointerClick, d);
    if (SceneObject* dragged = d.dragged.Get(); dragged && d.dragging)
        SendPointer(*dragged, kPointerEndDrag, d);
    d.pressing = false;
    d.dragging = false;
    d.countsAsClick = false;
    d.pressed = nullptr;
    d.dragged = nullptr;
}

void EventSystem::Drag(PointerState& p) {
    PointerInfo& d = p.data;
    SceneObject* dragged = d.dragged.Get();
    if (!dragged)
        return;
    if (!d.dragging) {
        const float moved = (d.position - d.pressPosition).SqrMagnitude();
        if (d.dragAfterThreshold && moved < dragThreshold * dragThreshold)
            return;
        d.dragging = true;
        SendPointer(*dragged, kPointerBeginDrag, d);
        // A drag that belongs to another object (the scroll view around a button) takes
        // the press away: the button goes back up and will not click.
        if (SceneObject* pressed = d.pressed.Get(); pressed && pressed != dragged) {
            SendPointer(*pressed, kPointerUp, d);
            d.countsAsClick = false;
            d.pressed = nullptr;
        }
        dragged = d.dragged.Get();
        if (!dragged)
            return;
    }
    if (d.delta.x != 0.0f || d.delta.y != 0.0f)
        SendPointer(*dragged, kPointerDrag, d);
}

// --- keys and controllers ---

void EventSystem::ProcessNavigation() {
    if (!sendNavigationEvents)
        return;
    static constexpr std::pair<InputAction, MoveDirection> kDirections[] = {
        {InputAction::Left, MoveDirection::Left},
        {InputAction::Right, MoveDirection::Right},
        {InputAction::Up, MoveDirection::Up},
        {InputAction::Down, MoveDirection::Down}};
    const double now = engine_.GetTime().RealSinceStart();
    MoveDirection move = MoveDirection::None;
    for (const auto& [action, direction] : kDirections)
        if (input_->ActionPressed(action)) {
            move = direction;
            heldDirection_ = direction;
            nextRepeat_ = now + repeatDelay;
            break;
        }
    if (move == MoveDirection::None && heldDirection_ != MoveDirection::None) {
        InputAction held = InputAction::Left;
        for (const auto& [action, direction] : kDirections)
            if (direction == heldDirection_)
                held = action;
        if (!input_->ActionHeld(held)) {
            heldDirection_ = MoveDirection::None;
        } else if (now >= nextRepeat_) {
            move = heldDirection_;
            nextRepeat_ = now + repeatInterval;
        }
    }

    if (move != MoveDirection::None) {
        if (SceneObject* selected = Selected())
            SendSelect(selected, kMove, move);
        else
            SelectFirst();
    }
    if (input_->ActionPressed(InputAction::Confirm))
        if (SceneObject* selected = Selected())
            SendSelect(selected, kSubmit);
    if (input_->ActionPressed(InputAction::Back))
        if (SceneObject* selected = Selected())
            SendSelect(selected, kCancel);
}

void EventSystem::SelectFirst() {
    if (SceneObject* first = firstSelected.Get())
        if (auto* s = first->FindComponent<Selectable>(); s && s->IsInteractable()) {
            SetSelected(first);
            return;
        }
    // Reading order: the highest on the screen, then the leftmost.
    Selectable* best = nullptr;
    Vector2 bestAt;
    for (Selectable* s : Selectable::All()) {
        if (&s->GetEngine() != &engine_ || !s->IsInteractable() ||
            s->navigation == NavigationMode::None)
            continue;
        const Rect r = s->ScreenRect();
        const Vector2 at{r.x, r.y + r.height};
        if (!best || at.y > bestAt.y + 0.5f || (at.y > bestAt.y - 0.5f && at.x < bestAt.x)) {
            best = s;
            bestAt = at;
        }
    }
    if (best)
        SetSelected(&best->Object());
}

} // namespace engine
