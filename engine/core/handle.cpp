#include "engine/core/handle.hpp"

namespace engine {

HandleId HandleTable::Issue(void* target) {
    // Slot 0 is the null handle and is never issued.
    if (slots_.empty())
        slots_.emplace_back();
    std::uint32_t index;
    if (freeHead_ != 0) {
        index = freeHead_;
        freeHead_ = slots_[index].nextFree;
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.target = target;
    s.nextFree = 0;
    ++live_;
    return {index, s.generation};
}

void HandleTable::Revoke(HandleId id) {
    if (id.index == 0 || id.index >= slots_.size())
        return;
    Slot& s = slots_[id.index];
    if (s.generation != id.generation)
        return;
    s.target = nullptr;
    // Generation 0 is skipped so a default HandleId can never match a recycled slot.
    if (++s.generation == 0)
        s.generation = 1;
    s.nextFree = freeHead_;
    freeHead_ = id.index;
    --live_;
}

std::size_t HandleTable::LiveCount() {
    return live_;
}

} // namespace engine
