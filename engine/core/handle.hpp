#pragma once
// Generation-checked weak handles. Every scene object and component owns one slot in
// the handle table; destroying it bumps the slot's generation, so every handle to it
// tests as absent at once, even though the memory lives until the end of the frame.

#include "engine/core/slot_pool.hpp"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

/// The raw identity of a handle: its slot in the handle table and the generation it was
/// issued for. A zero id is the empty handle.
using HandleId = SlotId;

/// The table behind every handle. Single-threaded, like the rest of the object model.
class HandleTable {
public:
    /// Issues a handle for `target`.
    static HandleId Issue(void* target) {
        const HandleId id = slots_.Acquire();
        slots_[id.index] = target;
        return id;
    }
    /// Makes every handle to the slot absent and recycles the slot; a stale handle does
    /// nothing.
    static void Revoke(HandleId id) { slots_.Release(id); }
    /// The target while the handle is live, else null.
    static void* Resolve(HandleId id) {
        void* const* target = slots_.Find(id);
        return target ? *target : nullptr;
    }
    /// Live handles right now (for leak checks in tests).
    static std::size_t LiveCount() { return slots_.LiveCount(); }

private:
    // Constant-initialised, so handles work during static start-up.
    static inline constinit SlotPool<void*> slots_;
};

class SceneObject;
class Component;

/// A weak, typed handle to a scene object or a component. It never keeps its target
/// alive; Get() returns null once the target is destroyed. Copyable and cheap.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// A handle to `target` (null gives the empty handle).
    Ref(T* target)
        : id_(target ? target->Handle() : HandleId{}) {}
    /// Converts a handle to a derived type into a handle to its base.
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : id_(other.Id()) {}

    /// The target, or null when it is absent (destroyed, or never set).
    T* Get() const { return static_cast<T*>(HandleTable::Resolve(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    /// True when the handle was set, whether or not its target still lives.
    bool WasSet() const { return !id_.IsNull(); }

    HandleId Id() const { return id_; }
    HandleId& MutableId() { return id_; }
    static Ref FromId(HandleId id) {
        Ref r;
        r.id_ = id;
        return r;
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    HandleId id_;
};

/// A handle of the base type converted down to `T`, empty when the target is not a `T`.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    if (auto* t = dynamic_cast<T*>(r.Get()))
        return Ref<T>(t);
    return {};
}

} // namespace engine
