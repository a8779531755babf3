#include "engine/core/handle.hpp"

namespace engine {

std::vector<HandleTable::Slot>& HandleTable::Slots() {
    // Slot 0 is the null handle and is never issued.
    static std::vector<Slot> slots(1);
    return slots;
}

std::uint32_t& HandleTable::FreeHead() {
    static std::uint32_t head = 0;
    return head;
}

std::size_t& HandleTable::Live() {
    static std::size_t live = 0;
    return live;
}

HandleId HandleTable::Issue(void* target) {
    auto& slots = Slots();
    std::uint32_t& head = FreeHead();
    std::uint32_t index;
    if (head != 0) {
        index = head;
        head = slots[index].nextFree;
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    Slot& s = slots[index];
    s.target = target;
    s.nextFree = 0;
    ++Live();
    return {index, s.generation};
}

void HandleTable::Revoke(HandleId id) {
    auto& slots = Slots();
    if (id.index == 0 || id.index >= slots.size())
        return;
    Slot& s = slots[id.index];
    if (s.generation != id.generation)
        return;
    s.target = nullptr;
    // Generation 0 is skipped so a default HandleId can never match a recycled slot.
    if (++s.generation == 0)
        s.generation = 1;
    s.nextFree = FreeHead();
    FreeHead() = id.index;
    --Live();
}

std::size_t HandleTable::LiveCount() {
    return Live();
}

} // namespace engine
