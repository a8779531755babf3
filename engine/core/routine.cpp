#include "engine/core/routine.hpp"

#include "engine/core/behaviour.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's interface (g++ ships the runtime without its headers).
extern "C" void __asan_poison_memory_region(void const volatile* addr, std::size_t size);
extern "C" void __asan_unpoison_memory_region(void const volatile* addr, std::size_t size);
#define LANEFIRE_POISON(p, n) __asan_poison_memory_region((p), (n))
#define LANEFIRE_UNPOISON(p, n) __asan_unpoison_memory_region((p), (n))
#else
#define LANEFIRE_POISON(p, n) ((void)(p), (void)(n))
#define LANEFIRE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {
namespace {

// Coroutine frames by size class (64-byte steps up to 4 KiB). Freed frames go back to
// their class's list and are reused, so routines started during play allocate only
// until the pool has grown to the peak number running at once.
class FramePool {
public:
    static constexpr std::size_t kStep = 64;
    static constexpr std::size_t kClasses = 64;

    void* Allocate(std::size_t size) {
        const std::size_t cls = (size + kStep - 1) / kStep;
        if (cls >= kClasses)
            return ::operator new(size);
        if (FreeNode* node = free_[cls]) {
            free_[cls] = node->next;
            LANEFIRE_UNPOISON(node, cls * kStep);
            return node;
        }
        return ::operator new(kStep* cls);
    }

    void Release(void* p, std::size_t size) {
        const std::size_t cls = (size + kStep - 1) / kStep;
        if (cls >= kClasses) {
            ::operator delete(p);
            return;
        }
        auto* node = static_cast<FreeNode*>(p);
        node->next = free_[cls];
        free_[cls] = node;
        // Under AddressSanitizer a pooled frame stays out of bounds until reused, so a
        // routine touched after it ended is still reported.
        LANEFIRE_POISON(reinterpret_cast<char*>(node) + sizeof(FreeNode),
                        cls * kStep - sizeof(FreeNode));
    }

    ~FramePool() {
        for (std::size_t cls = 0; cls < kClasses; ++cls)
            while (FreeNode* head = free_[cls]) {
                free_[cls] = head->next;
                LANEFIRE_UNPOISON(head, cls * kStep);
                ::operator delete(head);
            }
    }

private:
    struct FreeNode {
        FreeNode* next;
    };
    std::array<FreeNode*, kClasses> free_{};
};

FramePool& Pool() {
    static FramePool pool;
    return pool;
}

} // namespace

// ---------------------------------------------------------------------------
// Routine and its promise

void* Routine::promise_type::operator new(std::size_t size) {
    return Pool().Allocate(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
    Pool().Release(p, size);
}

void Routine::promise_type::unhandled_exception() {
    log::Error("a routine ended with an exception");
}

void Routine::promise_type::Awaiter::await_suspend(Handle) noexcept {
    self->scheduler->SetWait(self->slot, kind, value, target);
}

void Routine::promise_type::ChildAwaiter::await_suspend(Handle) noexcept {
    self->scheduler->SetWaitChild(self->slot, std::move(child));
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_)
            handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_)
        handle_.destroy();
}

// ---------------------------------------------------------------------------
// Scheduler

RoutineScheduler::RoutineScheduler(const Time& time)
    : time_(time) {
    slots_.Reserve(64);
}

RoutineScheduler::~RoutineScheduler() {
    for (std::uint32_t i = 1; i < slots_.SlotCount(); ++i)
        if (slots_.IsLive(i) && slots_[i].handle)
            slots_[i].handle.destroy();
}

SlotId RoutineScheduler::NewSlot(Routine::Handle h, Behaviour& owner, std::uint32_t parent) {
    const SlotId id = slots_.Acquire();
    Slot& s = slots_[id.index];
    s.handle = h;
    s.owner = &owner;
    s.parent = parent;
    h.promise().scheduler = this;
    h.promise().slot = id.index;
    ++owner.routineCount_;
    return id;
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h)
        return {};
    const RoutineHandle handle = NewSlot(h, owner, 0);
    Resume(handle.index);
    return handle;
}

void RoutineScheduler::Resume(std::uint32_t index) {
    Routine::Handle h = slots_[index].handle;
    slots_[index].wait = Wait::None;
    slots_[index].running = true;
    h.resume();
    // The pool may have grown while the routine ran: index again.
    Slot& s = slots_[index];
    s.running = false;
    if (s.stopRequested) {
        Finish(index, false);
        return;
    }
    if (h.done()) {
        Finish(index, true);
        return;
    }
    if (s.wait == Wait::Child && s.childPending) {
        // The child starts now that its parent has fully suspended.
        s.childPending = false;
        Resume(s.child);
    }
}

void RoutineScheduler::Finish(std::uint32_t index, bool resumeParent) {
    Slot& s = slots_[index];
    const std::uint32_t parent = s.parent;
    const std::uint32_t child = s.child;
    const Wait wait = s.wait;
    --s.owner->routineCount_;
    s.handle.destroy();
    slots_.Release(index);
    // A stopped parent takes the child it waits on with it.
    if (wait == Wait::Child && child != 0 && slots_.IsLive(child) &&
        slots_[child].parent == index) {
        slots_[child].parent = 0;
        if (slots_[child].running)
            slots_[child].stopRequested = true;
        else
            Finish(child, false);
    }
    if (parent != 0 && slots_.IsLive(parent) && slots_[parent].wait == Wait::Child &&
        slots_[parent].child == index) {
        slots_[parent].child = 0;
        if (resumeParent && !slots_[parent].running)
            Resume(parent);
        else {
            // Resumed by the next routines pass.
            slots_[parent].wait = Wait::Frame;
            slots_[parent].frame = 0;
            slots_[parent].waitPass = inWaitingPass_ ? pass_ : 0;
        }
    }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!IsRunning(handle))
        return;
    Slot& s = slots_[handle.index];
    if (s.running) {
        s.stopRequested = true;
        return;
    }
    Finish(handle.index, true);
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
    if (owner.routineCount_ == 0)
        return;
    for (std::uint32_t i = 1; i < slots_.SlotCount(); ++i) {
        if (!slots_.IsLive(i))
            continue;
        Slot& s = slots_[i];
        if (s.owner != &owner)
            continue;
        if (s.running)
            s.stopRequested = true;
        else
            Finish(i, false);
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const Slot* s = slots_.Find(handle);
    return s != nullptr && !s->stopRequested;
}

void RoutineScheduler::SetWait(std::uint32_t index, int kind, double value, const void* target) {
    Slot& s = slots_[index];
    s.waitPass = inWaitingPass_ ? pass_ : 0;
    switch (kind) {
    case 1:
        s.wait = Wait::Seconds;
        s.until = time_.ScaledNow() + value;
        break;
    case 2:
        s.wait = Wait::RealSeconds;
        s.until = time_.RealSinceStart() + value;
        break;
    case 3:
        s.wait = Wait::Frame;
        s.frame = time_.FrameCount();
        break;
    case 4:
        s.wait = Wait::EndOfFrame;
        // Asked during the end-of-frame phase itself: the end of the next frame.
        s.frame = time_.FrameCount() + (inEndOfFrame_ ? 1 : 0);
        break;
    default:
        s.wait = Wait::Operation;
        s.operation = static_cast<const AsyncOperation*>(target);
        break;
    }
}

void RoutineScheduler::SetWaitUntil(std::uint32_t index, void* context, bool (*test)(void*)) {
    Slot& s = slots_[index];
    s.waitPass = inWaitingPass_ ? pass_ : 0;
    s.wait = Wait::Until;
    s.conditionContext = context;
    s.conditionTest = test;
}

void RoutineScheduler::SetWaitChild(std::uint32_t index, Routine child) {
    Routine::Handle h = child.Release();
    Slot& parentSlot = slots_[index];
    if (!h) {
        parentSlot.wait = Wait::Frame;
        parentSlot.frame = time_.FrameCount();
        return;
    }
    Behaviour& owner = *parentSlot.owner;
    const std::uint32_t childIndex = NewSlot(h, owner, index).index;
    Slot& p = slots_[index]; // NewSlot may have grown the pool
    p.wait = Wait::Child;
    p.child = childIndex;
    p.childPending = true;
}

bool RoutineScheduler::Due(const Slot& s) const {
    switch (s.wait) {
    case Wait::Seconds:
        return time_.ScaledNow() + 1e-9 >= s.until;
    case Wait::RealSeconds:
        return time_.RealSinceStart() + 1e-9 >= s.until;
    case Wait::Frame:
        return time_.FrameCount() > s.frame;
    case Wait::Operation:
        return s.operation == nullptr || s.operation->IsDone();
    case Wait::Until:
        return !s.conditionTest || s.conditionTest(s.conditionContext);
    default:
        return false;
    }
}

void RoutineScheduler::ResumeWaiting() {
    // A wait set during this pass (by a routine started or resumed in it, whatever slot
    // it landed in) is first looked at in the next pass.
    ++pass_;
    inWaitingPass_ = true;
    const std::size_t count = slots_.SlotCount();
    for (std::uint32_t i = 1; i < count; ++i) {
        if (!slots_.IsLive(i))
            continue;
        const Slot& s = slots_[i];
        if (!s.running && !s.stopRequested && s.waitPass != pass_ && Due(s))
            Resume(i);
    }
    inWaitingPass_ = false;
}

void RoutineScheduler::ResumeEndOfFrame() {
    inEndOfFrame_ = true;
    const std::size_t count = slots_.SlotCount();
    for (std::uint32_t i = 1; i < count; ++i) {
        if (!slots_.IsLive(i))
            continue;
        const Slot& s = slots_[i];
        if (!s.running && s.wait == Wait::EndOfFrame && time_.FrameCount() >= s.frame)
            Resume(i);
    }
    inEndOfFrame_ = false;
}

} // namespace engine
