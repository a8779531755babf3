#include "game/track/level_manager.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/value_codec.hpp"
#include "game/core/engine_role.hpp"
#include "game/track/level_object.hpp"

namespace game {

namespace {
const engine::MessageId kOnPostInit("OnPostInit");
constexpr int kTreeDepth = 5;
} // namespace

LevelManager::~LevelManager() {
    ReleaseTree();
}

void LevelManager::Describe(engine::TypeBuilder& b) {
    b.Field<&LevelManager::worldBoundsMin>("worldBoundsMin");
    b.Field<&LevelManager::worldBoundsMax>("worldBoundsMax");
}

void LevelManager::OnCreate() {
    ClaimRole<LevelRoot>(GetEngine(), *this);
}

void LevelManager::OnDestroy() {
    ReleaseRole<LevelRoot>(GetEngine(), *this);
    ReleaseTree();
}

void LevelManager::ReleaseTree() {
    // Objects may outlive the tree (teardown order is not fixed): they must not keep
    // pointing into freed cells.
    for (const auto& c : cells_)
        for (LevelObject* obj : c->Objects())
            obj->cell = nullptr;
    cells_.clear();
    rootCell_ = nullptr;
}

void LevelManager::Initialize() {
    if (rootCell_) {
        engine::log::Error("LevelManager: Initialize called again on '{}'; the tree is kept",
                           Object().Name());
        return;
    }
    worldBounds_ = BoundsG::MinMax(worldBoundsMin, worldBoundsMax);
    rootCell_ = BuildQuadTree(worldBounds_, kTreeDepth, true);

    std::vector<LevelObject*> objects;
    Object().FindComponentsBelow<LevelObject>(objects, true);
    for (LevelObject* obj : objects)
        obj->Initialize();
    for (LevelObject* obj : objects)
        if (!obj->IsDestroyed())
            obj->Object().Send(kOnPostInit, engine::Receiver::Optional);
}

LevelCell* LevelManager::BuildQuadTree(const BoundsG& bounds, int depth, bool yUp) {
    if (depth < 1) {
        engine::log::Error("LevelManager: a tree needs at least one level, not {}", depth);
        depth = 1;
    }
    cells_.push_back(std::make_unique<LevelCell>(bounds));
    LevelCell* root = cells_.back().get();
    BuildCell(nullptr, root, 0, depth - 1, yUp);
    return root;
}

void LevelManager::BuildCell(LevelCell* parent, LevelCell* cell, int depth, int maxDepth,
                             bool yUp) {
    cell->SetParent(parent);
    if (depth == maxDepth)
        return;
    const BoundsG& b = cell->Bounds();
    const Vector3G c = b.center();
    const Vector3G s = b.size();
    const Vector3G half =
        yUp ? Vector3G(s.x * 0.5f, s.y, s.z * 0.5f) : Vector3G(s.x * 0.5f, s.y * 0.5f, s.z);
    const float lowX = (b.min.x + c.x) * 0.5f;
    const float highX = (b.max.x + c.x) * 0.5f;
    // The second split axis: z on the ground plane, y when the tree stands upright.
    const float low2 = yUp ? (b.min.z + c.z) * 0.5f : (b.min.y + c.y) * 0.5f;
    const float high2 = yUp ? (b.max.z + c.z) * 0.5f : (b.max.y + c.y) * 0.5f;
    const float xs[4] = {lowX, highX, highX, lowX};
    const float seconds[4] = {low2, low2, high2, high2};
    for (int i = 0; i < 4; ++i) {
        const Vector3G centre =
            yUp ? Vector3G(xs[i], c.y, seconds[i]) : Vector3G(xs[i], seconds[i], c.z);
        cells_.push_back(std::make_unique<LevelCell>(BoundsG(centre, half)));
        BuildCell(cell, cells_.back().get(), depth + 1, maxDepth, yUp);
    }
}

void LevelManager::Query(const BoundsG& bbox, std::string_view category, std::int32_t mask,
                         std::vector<LevelObject*>& results) const {
    results.clear();
    if (rootCell_)
        rootCell_->RecurseQuery(bbox, MathC::ClipStatus::Overlapping, category, mask, results);
}

std::vector<LevelObject*> LevelManager::Query(const BoundsG& bbox, std::string_view category,
                                              std::int32_t mask) const {
    std::vector<LevelObject*> results;
    Query(bbox, category, mask, results);
    return results;
}

std::vector<LevelObject*> LevelManager::Query(const BoundsG& bbox,
                                              std::string_view category) const {
    return Query(bbox, category, -1);
}

std::vector<LevelObject*> LevelManager::Query(const BoundsG& bbox, std::int32_t mask) const {
    return Query(bbox, std::string_view(), mask);
}

std::vector<LevelObject*> LevelManager::Query(const BoundsG& bbox) const {
    return Query(bbox, std::string_view(), -1);
}

std::vector<LevelObject*> LevelManager::Query(std::string_view category) const {
    if (!rootCell_)
        return {};
    return Query(rootCell_->Bounds(), category, -1);
}

std::vector<LevelObject*> LevelManager::Query(std::int32_t mask) const {
    if (!rootCell_)
        return {};
    return Query(rootCell_->Bounds(), std::string_view(), mask);
}

} // namespace game
