#pragma once
// Scene components found through the level's spatial index.

#include "engine/core/behaviour.hpp"
#include "game/track/bounds_g.hpp"
#include "game/track/matrix4x4_g.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class Transform;
class TypeBuilder;
} // namespace engine

namespace game {

class LevelCell;

/// A component with a world box, a category and a layer mask, registered in the level's
/// quadtree (LevelManager) so it can be found by box, category and mask.
///
/// It registers in Initialize (which the LevelManager calls for every level object under
/// it when the level starts), and leaves the index when destroyed, so queries never see a
/// dead object. A plain level object does not follow its node afterwards: its box changes
/// only through SetBounds. MovingLevelObject follows its node every frame.
class LevelObject : public engine::Behaviour {
public:
    /// Set in the editor; empty means none (not counted, matched only by "any category").
    /// Change them through SetCategory / SetLayersMask once the object is registered.
    std::string category;
    std::int32_t layersMask = 0;

    LevelObject() = default;
    ~LevelObject() override;

    static void Describe(engine::TypeBuilder& b);

    /// The node the object stands on (its own object's transform).
    engine::Transform& Transform() const;
    /// The node's matrices as copied at Initialize (and every frame for a moving object).
    const Matrix4x4G& LocalToWorld() const { return _localToWorld; }
    const Matrix4x4G& WorldToLocal() const { return _worldToLocal; }

    /// The world box.
    const BoundsG& Bounds() const { return _bounds; }
    /// Stores the box and, when registered, moves the object to the cell that now holds it.
    void SetBounds(const BoundsG& bounds);
    const std::string& Category() const { return category; }
    /// Changes the category, moving the counts when registered; the object keeps its cell.
    void SetCategory(std::string_view newCategory);
    std::int32_t LayersMask() const { return layersMask; }
    /// Changes the mask, moving the counts when registered; the object keeps its cell.
    void SetLayersMask(std::int32_t newMask);
    /// The cell it is attached to; null while unregistered.
    LevelCell* Cell() const { return cell; }

    /// False: the object does not follow its node.
    virtual bool IsMovable() const { return false; }
    /// Copies the node's matrices, takes the box of its mesh renderer (else of its
    /// collider, else an empty box at its position), registers in the tree of the level
    /// manager above it (else the scene's one) and sends "OnInit" to its object (no
    /// receiver needed). Without a built tree the object stays unregistered; called again
    /// on a registered object it only moves it to the cell of its new box.
    virtual void Initialize();

protected:
    void OnDestroy() override;

    /// The world box of the node's renderer, else of its collider, else an empty box at
    /// `fallback`.
    BoundsG ComputeWorldBounds(const Vector3G& fallback) const;
    /// Leaves the cell, if any (the cell's counts follow).
    void Unregister();

    Matrix4x4G _localToWorld;
    Matrix4x4G _worldToLocal;
    BoundsG _bounds;
    LevelCell* cell = nullptr;

private:
    friend class LevelManager; // clears `cell` when the tree goes away
};

/// A level object that follows its node: every frame it takes its box again, moves to
/// the cell that holds it and keeps the matrices of the previous frame. One created after
/// the level started registers itself on its first frame.
class MovingLevelObject : public LevelObject {
public:
    static void Describe(engine::TypeBuilder& b);

    /// The node's matrices one frame earlier.
    const Matrix4x4G& PrevLocalToWorld() const { return _prevLocalToWorld; }
    const Matrix4x4G& PrevWorldToLocal() const { return _prevWorldToLocal; }

    bool IsMovable() const override { return true; }
    /// The base steps; the previous-frame matrices start equal to the current ones.
    void Initialize() override;

protected:
    void OnFrame() override;

    Matrix4x4G _prevLocalToWorld;
    Matrix4x4G _prevWorldToLocal;
};

} // namespace game
