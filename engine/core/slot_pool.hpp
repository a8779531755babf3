#pragma once
// Slots handed out by index and checked by generation: the free list behind object handles,
// routines and tweens.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

/// A slot as it was handed out: its index and the generation it was handed out with.
/// Index 0 is never handed out and generation 0 never issued, so a zeroed id names nothing.
struct SlotId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    constexpr bool IsNull() const { return index == 0; }
    friend constexpr bool operator==(SlotId, SlotId) = default;
};

/// A pool of `T` values in numbered slots. Acquire hands out the slot released last, or
/// a new one at the end; Release bumps the slot's generation, so every id issued for it
/// stops matching at once, and resets its value to `T{}`, so a free slot holds nothing.
///
/// A slot keeps its index for good but not its address: acquiring may grow the storage,
/// so keep the index, not a reference, across anything that can acquire. Once
/// Reserve(n) has run, up to n live slots at once cost no allocation. Single-threaded.
/// The default constructor is constexpr, so a pool at namespace scope works during
/// static start-up.
template <class T>
class SlotPool {
public:
    constexpr SlotPool() = default;

    /// A live slot holding a value-initialised `T`.
    SlotId Acquire() {
        if (entries_.empty())
            entries_.emplace_back(); // slot 0, the null id's, never handed out
        std::uint32_t index;
        if (freeHead_ != 0) {
            index = freeHead_;
            freeHead_ = entries_[index].nextFree;
        } else {
            assert(entries_.size() < kLive && "a slot pool ran out of indices");
            index = static_cast<std::uint32_t>(entries_.size());
            entries_.emplace_back();
        }
        Entry& e = entries_[index];
        e.nextFree = kLive;
        ++live_;
        return {index, e.generation};
    }

    /// Frees the live slot `index`: ids to it go stale and its value goes back to `T{}`.
    void Release(std::uint32_t index) {
        assert(IsLive(index) && "releasing a slot that is not live");
        Entry& e = entries_[index];
        e.value = T{};
        // 0 is skipped, so a zeroed id never matches a recycled slot.
        if (++e.generation == 0)
            e.generation = 1;
        e.nextFree = freeHead_;
        freeHead_ = index;
        --live_;
    }

    /// Frees the slot `id` names; a stale or null id frees nothing. True when one was freed.
    bool Release(SlotId id) {
        if (!Contains(id))
            return false;
        Release(id.index);
        return true;
    }

    /// The value of the slot `id` names while that slot is live and still the one issued
    /// for `id`, else null. A free slot's generation is always one not issued yet, so the
    /// generation alone tells a live slot from a stale id.
    T* Find(SlotId id) {
        return id.index != 0 && id.index < entries_.size() &&
                       entries_[id.index].generation == id.generation
                   ? &entries_[id.index].value
                   : nullptr;
    }
    const T* Find(SlotId id) const { return const_cast<SlotPool*>(this)->Find(id); }
    bool Contains(SlotId id) const { return Find(id) != nullptr; }

    /// True when slot `index` is handed out and not yet released.
    bool IsLive(std::uint32_t index) const {
        return index < entries_.size() && entries_[index].nextFree == kLive;
    }
    /// The generation of slot `index`: that of its id while it is live.
    std::uint32_t Generation(std::uint32_t index) const {
        assert(index < entries_.size());
        return entries_[index].generation;
    }
    /// The value of the live slot `index`.
    T& operator[](std::uint32_t index) {
        assert(IsLive(index) && "a slot that is not live");
        return entries_[index].value;
    }
    const T& operator[](std::uint32_t index) const {
        assert(IsLive(index) && "a slot that is not live");
        return entries_[index].value;
    }

    /// Slots made so far, live or free, with slot 0: the indices worth visiting run from 1
    /// to SlotCount() - 1.
    std::size_t SlotCount() const { return entries_.size(); }
    /// Slots handed out and not released.
    std::size_t LiveCount() const { return live_; }
    /// How many slots can be live at once before acquiring allocates.
    std::size_t Capacity() const { return entries_.capacity() == 0 ? 0 : entries_.capacity() - 1; }
    /// Makes room for `count` live slots at once.
    void Reserve(std::size_t count) { entries_.reserve(count + 1); }

private:
    // The free-list link of a live slot: no index is this large.
    static constexpr std::uint32_t kLive = 0xFFFFFFFFu;

    struct Entry {
        T value{};
        std::uint32_t generation = 1;
        std::uint32_t nextFree = 0; // the next free slot, 0 ending the list; kLive when live
    };

    std::vector<Entry> entries_;
    std::uint32_t freeHead_ = 0; // 0: no free slot
    std::size_t live_ = 0;
};

} // namespace engine
