#pragma once
// One cell of the level's quadtree.

#include "game/track/bounds_g.hpp"
#include "game/track/math_c.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class LevelObject;

/// A box of the level's ground plane with the objects that fit in it and in no smaller
/// child, and per-subtree counts by category and by layer bit so that a query can skip a
/// subtree holding nothing it wants. Cells are owned by the LevelManager that built them.
///
/// An empty category means "no category": such objects are not counted by category, and
/// neither are objects with a zero mask counted by mask.
class LevelCell {
public:
    explicit LevelCell(const BoundsG& bounds);
    LevelCell(const LevelCell&) = delete;
    LevelCell& operator=(const LevelCell&) = delete;

    const BoundsG& Bounds() const { return bounds_; }
    /// The objects attached to this cell itself, in attach order.
    const std::vector<LevelObject*>& Objects() const { return objects_; }
    LevelCell* Parent() const { return parent_; }
    /// Leaves the old parent's children and joins the end of the new parent's.
    void SetParent(LevelCell* parent);
    const std::vector<LevelCell*>& Children() const { return children_; }

    /// Adds delta to the category's count here and in every ancestor (nothing for "").
    void UpdateNumObjectsOfCategory(std::string_view category, int delta);
    /// Adds delta, here and in every ancestor, to the count of each set bit of mask.
    void UpdateNumObjectsWithMask(std::int32_t mask, int delta);
    /// Objects of the category in this subtree; 0 for an unknown category.
    int GetNumObjectsOfCategory(std::string_view category) const;
    /// The sum over the set bits of mask of the objects with that bit in this subtree: an
    /// object matching several bits counts once per bit.
    int GetNumObjectsWithMask(std::int32_t mask) const;

    /// Appends obj to this cell's objects and counts it. Does not set obj's cell.
    void AttachObject(LevelObject* obj);
    /// Removes obj from this cell's objects and uncounts it; nothing if it is not here.
    void DetachObject(LevelObject* obj);
    /// Moves the counts of an attached object from its old category to the new one.
    void NotifyObjectCategory(LevelObject* obj, std::string_view oldCat, std::string_view newCat);
    /// Moves the counts of an attached object from its old mask to the new one.
    void NotifyObjectLayersMask(LevelObject* obj, std::int32_t oldMask, std::int32_t newMask);

    /// The cell where obj's box belongs, looked for from this cell: up while this cell does
    /// not hold the box, then down into the first child that does, as far as one does.
    /// A box held by no cell, or outside the world, belongs to the root.
    LevelCell* FindObjectContainmentCell(const LevelObject* obj);

    /// Appends to results the objects of this subtree that meet bbox, have the category
    /// (any when empty) and share a bit with mask (any when -1): depth first, a cell's own
    /// objects in attach order before its children. A subtree found wholly inside bbox
    /// (clipStatus Inside) is taken without further box tests.
    void RecurseQuery(const BoundsG& bbox, MathC::ClipStatus clipStatus, std::string_view category,
                      std::int32_t mask, std::vector<LevelObject*>& results) const;

private:
    BoundsG bounds_;
    std::vector<LevelObject*> objects_;
    std::map<std::string, int, std::less<>> numObjectsByCat_;
    std::array<int, 32> numObjectsByMask_{};
    LevelCell* parent_ = nullptr;
    std::vector<LevelCell*> children_;
};

} // namespace game
