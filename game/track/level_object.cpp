#include "game/track/level_object.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/track/level_cell.hpp"
#include "game/track/level_manager.hpp"

namespace game {

namespace {
const engine::MessageId kOnInit("OnInit");

// The tree of the level the object stands in (the manager above it, inactive or not), else
// that of the scene's level manager.
LevelCell* FindRootCell(const engine::SceneObject& object) {
    LevelManager* manager = object.FindComponentAbove<LevelManager>(true);
    if (!manager || !manager->RootCell())
        manager = LevelManager::FindInstance();
    return manager ? manager->RootCell() : nullptr;
}
} // namespace

LevelObject::~LevelObject() {
    // An object that was never active gets no OnDestroy, yet Initialize may have
    // registered it: leave the tree here too.
    Unregister();
}

void LevelObject::Describe(engine::TypeBuilder& b) {
    b.Field<&LevelObject::category>("category");
    b.Field<&LevelObject::layersMask>("layersMask");
}

engine::Transform& LevelObject::Transform() const {
    return Object().GetTransform();
}

void LevelObject::SetBounds(const BoundsG& bounds) {
    _bounds = bounds;
    if (!cell)
        return;
    LevelCell* found = cell->FindObjectContainmentCell(this);
    if (found != cell) {
        cell->DetachObject(this);
        cell = found;
        cell->AttachObject(this);
    }
}

void LevelObject::SetCategory(std::string_view newCategory) {
    if (cell)
        cell->NotifyObjectCategory(this, category, newCategory);
    category = std::string(newCategory);
}

void LevelObject::SetLayersMask(std::int32_t newMask) {
    if (cell)
        cell->NotifyObjectLayersMask(this, layersMask, newMask);
    layersMask = newMask;
}

BoundsG LevelObject::ComputeWorldBounds(const Vector3G& fallback) const {
    if (const auto* renderer = Object().FindComponent<engine::MeshRenderer>())
        return renderer->WorldBounds();
    if (const auto* collider = Object().FindComponent<engine::Collider>())
        return collider->WorldBounds();
    return BoundsG(fallback, Vector3G::zero);
}

void LevelObject::Initialize() {
    const engine::Transform& node = Transform();
    _localToWorld = node.LocalToWorld();
    _worldToLocal = node.WorldToLocal();
    _bounds = ComputeWorldBounds(_localToWorld.position());
    if (!cell) {
        if (LevelCell* root = FindRootCell(Object())) {
            cell = root->FindObjectContainmentCell(this);
            cell->AttachObject(this);
        }
    } else {
        // Initialized again (a block placed anew): only the box may have moved.
        SetBounds(_bounds);
    }
    Object().Send(kOnInit, engine::Receiver::Optional);
}

void LevelObject::OnDestroy() {
    Unregister();
}

void LevelObject::Unregister() {
    if (!cell)
        return;
    cell->DetachObject(this);
    cell = nullptr;
}

void MovingLevelObject::Describe(engine::TypeBuilder& b) {
    LevelObject::Describe(b);
}

void MovingLevelObject::Initialize() {
    LevelObject::Initialize();
    _prevLocalToWorld = _localToWorld;
    _prevWorldToLocal = _worldToLocal;
}

void MovingLevelObject::OnFrame() {
    const engine::Transform& node = Transform();
    _bounds = ComputeWorldBounds(node.Position());
    if (!cell) {
        LevelCell* root = FindRootCell(Object());
        if (!root)
            return; // no tree yet: try again next frame
        cell = root;
        cell->AttachObject(this);
    }
    LevelCell* found = cell->FindObjectContainmentCell(this);
    if (found != cell) {
        cell->DetachObject(this);
        cell = found;
        cell->AttachObject(this);
    }
    _prevLocalToWorld = _localToWorld;
    _prevWorldToLocal = _worldToLocal;
    _localToWorld = node.LocalToWorld();
    _worldToLocal = node.WorldToLocal();
}

} // namespace game
