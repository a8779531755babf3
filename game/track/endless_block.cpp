#include "game/track/endless_block.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "game/data/player_prefz.hpp"
#include "game/track/mark.hpp"
#include "game/track/track_branch.hpp"

#include <algorithm>
#include <string_view>

namespace game {

// ---------------------------------------------------------------------------------------
// TrackBranchPool

TrackBranchPool::TrackBranchPool() = default;
TrackBranchPool::~TrackBranchPool() = default;

TrackBranch* TrackBranchPool::Acquire() {
    if (free_.empty()) {
        all_.push_back(std::make_unique<TrackBranch>());
        free_.reserve(all_.capacity());
        // Room for a long run of road, so a reused branch rarely grows during play.
        all_.back()->branchTokens.reserve(kTokensPerBranch);
        return all_.back().get();
    }
    TrackBranch* branch = free_.back();
    free_.pop_back();
    return branch;
}

void TrackBranchPool::Reserve(std::size_t count) {
    while (all_.size() < count) {
        all_.push_back(std::make_unique<TrackBranch>());
        all_.back()->branchTokens.reserve(kTokensPerBranch);
        free_.reserve(all_.capacity());
        free_.push_back(all_.back().get());
    }
}

void TrackBranchPool::Release(TrackBranch* branch) {
    if (!branch)
        return;
    branch->Clear();
    branch->startLength = 0.0f;
    branch->mask = -1;
    branch->lenScale = 1.0f;
    branch->invLenScale = 1.0f;
    free_.push_back(branch);
}

// ---------------------------------------------------------------------------------------
// EndlessBlock

bool EndlessBlock::Layer::IsRelax() const {
    return name.find("Relax") != std::string::npos;
}

void EndlessBlock::Layer::Describe(engine::TypeBuilder& b) {
    b.Field<&Layer::name>("name");
    b.Field<&Layer::perc>("perc");
    b.Field<&Layer::diffMin>("diffMin");
    b.Field<&Layer::diffMax>("diffMax");
}

void EndlessBlock::Describe(engine::TypeBuilder& b) {
    b.Field<&EndlessBlock::links>("links");
    b.Field<&EndlessBlock::firstToken>("firstToken");
    b.Field<&EndlessBlock::frequency>("frequency");
    b.Field<&EndlessBlock::cacheSize>("cacheSize");
    b.Field<&EndlessBlock::excludeFromRelax>("excludeFromRelax");
    b.Field<&EndlessBlock::layers>("layers");
    b.Message<&EndlessBlock::OnMove>("OnMove");
}

void EndlessBlock::OnCreate() {
    const std::size_t exits = links.size() > 1 ? links.size() - 1 : 1;
    endTrackPositions.assign(exits, 0.0f);
    // Placing the block must not allocate: room for its forks up front.
    newBranches_.reserve(std::max<std::size_t>(exits, 2));
    exitTaken_.reserve(exits);
    ApplySceneryVariant();
}

void EndlessBlock::OnEnable() {
    ApplySceneryVariant();
}

void EndlessBlock::OnMove() {
    toDelete = false;
}

void EndlessBlock::ApplySceneryVariant() {
    engine::Transform& transform = Object().GetTransform();
    if (transform.ChildCount() < kFirstSceneryChild + 3) {
        if (!warnedNoScenery_) {
            warnedNoScenery_ = true;
            engine::log::Info("EndlessBlock \"{}\": fewer than {} children, no scenery variants",
                              Object().Name(), kFirstSceneryChild + 3);
        }
        return;
    }
    std::int32_t mode = 0;
    if (engine::PreferenceStore* store = PlayerPrefz::Store())
        mode = store->GetInt("DayMode", 0);
    // Children 4, 5, 6 are the day, night and snow scenery.
    int shown = -1;
    switch (mode) {
    case 0:
        shown = 1;
        break;
    case 1:
        shown = 0;
        break;
    case 2:
        shown = 2;
        break;
    default:
        return;
    }
    for (int i = 0; i < 3; ++i)
        transform.Child(static_cast<std::size_t>(kFirstSceneryChild + i)).SetActive(i == shown);
}

const std::vector<TrackBranch*>& EndlessBlock::AddToBranch(TrackBranch& startBranch) {
    newBranches_.clear();
    if (Mark* first = firstToken.Get())
        FillBranch(first, startBranch, 0);
    else
        engine::log::Error("EndlessBlock \"{}\": no first segment", Object().Name());
    const std::size_t exits = links.size() > 1 ? links.size() - 1 : 1;
    if (endTrackPositions.size() != exits)
        endTrackPositions.assign(exits, 0.0f);
    const float end = startBranch.startLength + startBranch.length;
    if (newBranches_.empty()) {
        endTrackPositions[0] = end;
    } else {
        if (newBranches_.size() > exits)
            engine::log::Error("EndlessBlock \"{}\": {} roads leave it but it has {} exits",
                               Object().Name(), newBranches_.size(), exits);
        // Each end position belongs to the exit whose road the branch is, so that exit e
        // reads its own even when the segments list the roads in another order; a branch
        // no exit claims takes the slot of its own number.
        exitTaken_.assign(exits, false);
        for (std::size_t k = 0; k < newBranches_.size(); ++k) {
            const TrackBranch& fork = *newBranches_[k];
            const Mark* first = fork.Count() > 0 ? fork[0] : nullptr;
            std::size_t slot = exits;
            for (std::size_t e = 0; e < exits && first; ++e) {
                const EndlessBlockLink* link = links[e + 1].Get();
                if (!exitTaken_[e] && link && link->firstBranchToken.Get() == first) {
                    slot = e;
                    break;
                }
            }
            if (slot == exits && k < exits && !exitTaken_[k])
                slot = k;
            if (slot == exits)
                continue;
            exitTaken_[slot] = true;
            endTrackPositions[slot] = end + fork.length;
        }
    }
    return newBranches_;
}

void EndlessBlock::FillBranch(Mark* token, TrackBranch& branch, int depth) {
    // The segments of a block form a tree from its first one; the bound keeps a block
    // whose segments link back into themselves from walking without end.
    constexpr int kMaxSegments = 4096;
    for (int steps = 0; token && steps < kMaxSegments; ++steps) {
        branch.AddToken(*token);
        std::size_t successors = 0;
        Mark* only = nullptr;
        for (const engine::Ref<Mark>& next : token->nextLinks)
            if (Mark* m = next.Get()) {
                ++successors;
                only = m;
            }
        if (successors == 0)
            return;
        if (successors == 1) {
            token = only;
            continue;
        }
        if (depth > 8) {
            engine::log::Error("EndlessBlock \"{}\": forks nested too deep", Object().Name());
            return;
        }
        for (const engine::Ref<Mark>& next : token->nextLinks) {
            Mark* m = next.Get();
            if (!m)
                continue;
            TrackBranch* fork = AcquireBranch();
            fork->startLength = branch.startLength + branch.length;
            newBranches_.push_back(fork);
            FillBranch(m, *fork, depth + 1);
        }
        return;
    }
    if (token)
        engine::log::Error("EndlessBlock \"{}\": its segments loop", Object().Name());
}

TrackBranch* EndlessBlock::AcquireBranch() {
    if (!branchPool) {
        if (!ownBranches_)
            ownBranches_ = std::make_unique<TrackBranchPool>();
        return ownBranches_->Acquire();
    }
    return branchPool->Acquire();
}

float EndlessBlock::GetEndTrackPosition(int nextLinkIndex) const {
    if (nextLinkIndex < 0 || static_cast<std::size_t>(nextLinkIndex) >= endTrackPositions.size())
        return 0.0f;
    return endTrackPositions[static_cast<std::size_t>(nextLinkIndex)];
}

float EndlessBlock::GetMaxEndTrackPosition() const {
    float best = 0.0f;
    for (float p : endTrackPositions)
        best = std::max(best, p);
    return best;
}

int EndlessBlock::GetDifficultyMin() const {
    if (layers.empty())
        return 0;
    int best = 100;
    for (const Layer& l : layers)
        best = std::min(best, l.diffMin);
    return best;
}

int EndlessBlock::GetDifficultyMax() const {
    if (layers.empty())
        return 100;
    int best = 0;
    for (const Layer& l : layers)
        best = std::max(best, l.diffMax);
    return best;
}

bool EndlessBlock::IsDifficultyInRange(int index, int difficulty) const {
    if (index < 0 || static_cast<std::size_t>(index) >= layers.size())
        return false;
    const Layer& l = layers[static_cast<std::size_t>(index)];
    return l.diffMin <= difficulty && difficulty <= l.diffMax;
}

bool EndlessBlock::IsDifficultyInRange(int difficulty) const {
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (!layers[i].IsRelax() && IsDifficultyInRange(static_cast<int>(i), difficulty))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// EndlessBlockLink

void EndlessBlockLink::Describe(engine::TypeBuilder& b) {
    b.Field<&EndlessBlockLink::blackList>("blackList");
    b.Field<&EndlessBlockLink::whiteList>("whiteList");
    b.Field<&EndlessBlockLink::firstBranchToken>("firstBranchToken");
    b.Message<&EndlessBlockLink::OnPopFromTrack>("OnPopFromTrack");
}

// ---------------------------------------------------------------------------------------
// EndlessObject

namespace {

// Switches every renderer and collider of `object` and its subtree, inactive parts too,
// so a block shows the same objects whatever was active when it was placed.
void SetShown(engine::SceneObject& object, bool shown) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        engine::Component& c = object.ComponentAt(i);
        if (dynamic_cast<engine::MeshRenderer*>(&c) || dynamic_cast<engine::SpriteRenderer*>(&c) ||
            dynamic_cast<engine::TextMesh*>(&c) || dynamic_cast<engine::Collider*>(&c))
            c.SetEnabled(shown);
    }
    engine::Transform& t = object.GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i)
        SetShown(t.Child(i), shown);
}

} // namespace

bool EndlessObject::VisibleForBlock() const {
    engine::SceneObject* parent = Object().GetTransform().Parent();
    const EndlessBlock* block = parent ? parent->FindComponent<EndlessBlock>() : nullptr;
    if (!block || block->activeLayer < 0)
        return false;
    const unsigned bit = static_cast<unsigned>(block->activeLayer) % 32u;
    return (static_cast<unsigned>(layersMask) >> bit) & 1u;
}

void EndlessObject::OnMove() {
    static const engine::MessageId before("ObjectOnMoveBefore");
    static const engine::MessageId after("ObjectOnMoveAfter");
    Object().Send(before, engine::Receiver::Optional);
    SetShown(Object(), VisibleForBlock());
    Object().Send(after, engine::Receiver::Optional);
}

void EndlessObject::Describe(engine::TypeBuilder& b) {
    b.Field<&EndlessObject::layersMask>("layersMask");
    b.Message<&EndlessObject::OnMove>("OnMove");
}

} // namespace game
