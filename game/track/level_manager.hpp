#pragma once
// The level's root and its spatial index of level objects.

#include "engine/math/vector3.hpp"
#include "game/core/level_root.hpp"
#include "game/core/singleton.hpp"
#include "game/track/bounds_g.hpp"
#include "game/track/level_cell.hpp"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {
class TypeBuilder;
}

namespace game {

class LevelObject;

/// The root of the level: the race session, the cars and the traffic live below its
/// object, and level-wide events are broadcast to it. It also keeps a quadtree over the
/// world's ground plane in which the level objects below it are found by box, category
/// and layer mask.
///
/// The tree is built once, by Initialize, and lives as long as the manager. The manager is
/// the engine's LevelRoot while it lives, so the clocks below it can reach the level.
class LevelManager : public Singleton<LevelManager>, public LevelRoot {
public:
    /// Set in the editor: the corners of the world box the tree covers.
    engine::Vector3 worldBoundsMin{};
    engine::Vector3 worldBoundsMax{};

    LevelManager() = default;
    ~LevelManager() override;

    static void Describe(engine::TypeBuilder& b);

    /// The level's root object (this component's own object).
    engine::SceneObject& Root() const override { return Object(); }
    /// The root of the tree; null before Initialize.
    LevelCell* RootCell() const { return rootCell_; }
    /// The box the tree covers (set by Initialize).
    const BoundsG& WorldBounds() const { return worldBounds_; }

    /// Builds the tree over the world box (five levels: 341 cells, 256 leaves), gives every
    /// level object below this object (inactive ones too) its Initialize, in hierarchy
    /// order, then sends each of their objects "OnPostInit" (no receiver needed). A second
    /// call logs an error and does nothing: the tree is never rebuilt.
    void Initialize();

    /// A new tree over bounds with `depth` levels (the root being level 1; at least one),
    /// split in x and z when yUp, else in x and y. Children come in the order (low, low),
    /// (high, low), (high, high), (low, high). The manager owns the cells.
    LevelCell* BuildQuadTree(const BoundsG& bounds, int depth, bool yUp);

    /// The objects whose box meets bbox, of the category (any when empty) and sharing a
    /// bit with mask (any when -1), depth first through the tree. Empty before Initialize.
    std::vector<LevelObject*> Query(const BoundsG& bbox, std::string_view category,
                                    std::int32_t mask) const;
    /// The same into `results` (cleared first): no allocation once it has grown.
    void Query(const BoundsG& bbox, std::string_view category, std::int32_t mask,
               std::vector<LevelObject*>& results) const;
    std::vector<LevelObject*> Query(const BoundsG& bbox, std::string_view category) const;
    std::vector<LevelObject*> Query(const BoundsG& bbox, std::int32_t mask) const;
    std::vector<LevelObject*> Query(const BoundsG& bbox) const;
    /// Over the whole tree: objects wholly outside the world are not found.
    std::vector<LevelObject*> Query(std::string_view category) const;
    std::vector<LevelObject*> Query(std::int32_t mask) const;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    /// Unhooks every registered object and frees the tree.
    void ReleaseTree();
    void BuildCell(LevelCell* parent, LevelCell* cell, int depth, int maxDepth, bool yUp);

    LevelCell* rootCell_ = nullptr;
    BoundsG worldBounds_;
    std::vector<std::unique_ptr<LevelCell>> cells_;
};

} // namespace game
