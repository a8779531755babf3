#include "game/track/level_cell.hpp"

#include "game/track/level_object.hpp"

#include <algorithm>

namespace game {

LevelCell::LevelCell(const BoundsG& bounds)
    : bounds_(bounds) {}

void LevelCell::SetParent(LevelCell* parent) {
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
}

void LevelCell::UpdateNumObjectsOfCategory(std::string_view category, int delta) {
    if (category.empty())
        return;
    for (LevelCell* c = this; c; c = c->parent_) {
        auto it = c->numObjectsByCat_.find(category);
        if (it == c->numObjectsByCat_.end())
            it = c->numObjectsByCat_.emplace(std::string(category), 0).first;
        it->second += delta;
    }
}

void LevelCell::UpdateNumObjectsWithMask(std::int32_t mask, int delta) {
    if (mask == 0)
        return;
    const auto bits = static_cast<std::uint32_t>(mask);
    for (LevelCell* c = this; c; c = c->parent_)
        for (int i = 0; i < 32; ++i)
            if (bits & (1u << i))
                c->numObjectsByMask_[i] += delta;
}

int LevelCell::GetNumObjectsOfCategory(std::string_view category) const {
    const auto it = numObjectsByCat_.find(category);
    return it == numObjectsByCat_.end() ? 0 : it->second;
}

int LevelCell::GetNumObjectsWithMask(std::int32_t mask) const {
    const auto bits = static_cast<std::uint32_t>(mask);
    int sum = 0;
    for (int i = 0; i < 32; ++i)
        if (bits & (1u << i))
            sum += numObjectsByMask_[i];
    return sum;
}

void LevelCell::AttachObject(LevelObject* obj) {
    objects_.push_back(obj);
    UpdateNumObjectsOfCategory(obj->Category(), +1);
    UpdateNumObjectsWithMask(obj->LayersMask(), +1);
}

void LevelCell::DetachObject(LevelObject* obj) {
    const auto it = std::find(objects_.begin(), objects_.end(), obj);
    if (it == objects_.end())
        return;
    objects_.erase(it);
    UpdateNumObjectsOfCategory(obj->Category(), -1);
    UpdateNumObjectsWithMask(obj->LayersMask(), -1);
}

void LevelCell::NotifyObjectCategory(LevelObject* /*obj*/, std::string_view oldCat,
                                     std::string_view newCat) {
    UpdateNumObjectsOfCategory(oldCat, -1);
    UpdateNumObjectsOfCategory(newCat, +1);
}

void LevelCell::NotifyObjectLayersMask(LevelObject* /*obj*/, std::int32_t oldMask,
                                       std::int32_t newMask) {
    UpdateNumObjectsWithMask(oldMask, -1);
    UpdateNumObjectsWithMask(newMask, +1);
}

LevelCell* LevelCell::FindObjectContainmentCell(const LevelObject* obj) {
    const BoundsG& box = obj->Bounds();
    LevelCell* c = this;
    while (c->parent_ && !c->bounds_.Contains(box))
        c = c->parent_;
    for (bool descended = true; descended;) {
        descended = false;
        for (LevelCell* child : c->children_) {
            if (child->bounds_.Contains(box)) {
                c = child;
                descended = true;
                break;
            }
        }
    }
    return c;
}

void LevelCell::RecurseQuery(const BoundsG& bbox, MathC::ClipStatus clipStatus,
                             std::string_view category, std::int32_t mask,
                             std::vector<LevelObject*>& results) const {
    if (!category.empty() && GetNumObjectsOfCategory(category) == 0)
        return;
    if (mask != -1 && GetNumObjectsWithMask(mask) == 0)
        return;
    if (clipStatus == MathC::ClipStatus::Overlapping)
        clipStatus = MathC::GetClipStatus(bbox, bounds_);
    if (clipStatus == MathC::ClipStatus::Outside)
        return;
    for (LevelObject* obj : objects_) {
        // One destroyed before it was ever active leaves the tree only when it is freed.
        if (obj->IsDestroyed())
            continue;
        if (mask != -1 && (obj->LayersMask() & mask) == 0)
            continue;
        if (!category.empty() && category != obj->Category())
            continue;
        if (clipStatus == MathC::ClipStatus::Overlapping &&
            MathC::GetClipStatus(bbox, obj->Bounds()) == MathC::ClipStatus::Outside)
            continue;
        results.push_back(obj);
    }
    for (const LevelCell* child : children_)
        child->RecurseQuery(bbox, clipStatus, category, mask, results);
}

} // namespace game
