#include "game/track/endless_track_internal.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/track/endless_block.hpp"
#include "game/track/endless_player.hpp"
#include "game/track/endless_track.hpp"
#include "game/track/mark.hpp"
#include "game/track/track_branch.hpp"

#include <algorithm>
#include <utility>

namespace game {

namespace {

const engine::MessageId kOnMove("OnMove");
const engine::MessageId kOnPopFromTrack("OnPopFromTrack");

bool IsRelaxLayer(const EndlessBlock::Layer& layer) {
    return layer.IsRelax();
}

// The per-track differences of the shared steps.
bool InCurrentSet(const EndlessTrackInternal&, int) {
    return true;
}
bool InCurrentSet(const EndlessTrack& t, int id) {
    if (t.worldBlockID < 0 ||
        static_cast<std::size_t>(t.worldBlockID) >= t.ambientsBlockListIndexes.size())
        return false;
    const EndlessTrack::MinMaxIndexes& range =
        t.ambientsBlockListIndexes[static_cast<std::size_t>(t.worldBlockID)];
    return id >= range.minIndex && id <= range.maxIndex;
}
EndlessBlock* FirstBlockOfBranch(EndlessTrackInternal& t, int id) {
    return t.GetFreeBlock(id);
}
EndlessBlock* FirstBlockOfBranch(EndlessTrack& t, int id) {
    return t.GetAmbientFirstBlock(id, true);
}
EndlessBlock* NextBlock(EndlessTrackInternal& t, int id) {
    return t.GetFreeBlock(id);
}
EndlessBlock* NextBlock(EndlessTrack& t, int id) {
    return t.GetFreeBlock(id, true);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Road records and their pool

engine::Transform* EndlessTrackInternal::BlockNode::transform() const {
    engine::SceneObject* object = block.Get();
    return object ? &object->GetTransform() : nullptr;
}

EndlessTrackInternal::RoadPool::RoadPool()
    : trackBranches_(std::make_unique<TrackBranchPool>()) {}

EndlessTrackInternal::RoadPool::~RoadPool() = default;

EndlessTrackInternal::BlockNode* EndlessTrackInternal::RoadPool::NewNode() {
    if (freeNodes_.empty()) {
        nodes_.push_back(std::make_unique<BlockNode>());
        nodes_.back()->objects.reserve(8);
        freeNodes_.reserve(nodes_.capacity());
        return nodes_.back().get();
    }
    BlockNode* node = freeNodes_.back();
    freeNodes_.pop_back();
    return node;
}

void EndlessTrackInternal::RoadPool::Release(BlockNode* node) {
    if (!node)
        return;
    node->block = nullptr;
    node->component = nullptr;
    node->prev = nullptr;
    node->next = nullptr;
    node->objects.clear();
    freeNodes_.push_back(node);
}

void EndlessTrackInternal::RoadPool::Reserve(std::size_t blocks) {
    while (nodes_.size() < blocks) {
        nodes_.push_back(std::make_unique<BlockNode>());
        nodes_.back()->objects.reserve(8);
        freeNodes_.reserve(nodes_.capacity());
        freeNodes_.push_back(nodes_.back().get());
    }
    // Every branch holds a block but the exits of a fork just placed: at most two per block.
    const std::size_t branches = 2 * blocks + 2;
    while (branches_.size() < branches) {
        branches_.push_back(std::make_unique<BlocksBranch>());
        branches_.back()->links.reserve(4);
        freeBranches_.reserve(branches_.capacity());
        freeBranches_.push_back(branches_.back().get());
    }
    trackBranches_->Reserve(branches);
}

EndlessTrackInternal::BlocksBranch* EndlessTrackInternal::RoadPool::NewBranch() {
    return NewBranch(trackBranches_->Acquire());
}

EndlessTrackInternal::BlocksBranch* EndlessTrackInternal::RoadPool::NewBranch(TrackBranch* track) {
    BlocksBranch* branch;
    if (freeBranches_.empty()) {
        branches_.push_back(std::make_unique<BlocksBranch>());
        branches_.back()->links.reserve(4);
        freeBranches_.reserve(branches_.capacity());
        branch = branches_.back().get();
    } else {
        branch = freeBranches_.back();
        freeBranches_.pop_back();
    }
    branch->trackBranch = track;
    return branch;
}

void EndlessTrackInternal::RoadPool::Release(BlocksBranch* branch) {
    if (!branch)
        return;
    trackBranches_->Release(branch->trackBranch);
    branch->trackBranch = nullptr;
    branch->head = nullptr;
    branch->tail = nullptr;
    branch->prev = nullptr;
    branch->links.clear();
    freeBranches_.push_back(branch);
}

// ---------------------------------------------------------------------------------------
// The streaming steps both tracks share

template <class Track>
void StreamingAccess::Frame(Track& t) {
    EndlessPlayer* follower = t.controller.Get();
    if (!follower)
        return;
    // Release behind: at most one block a frame, marked and released on the frame the
    // follower has gone distForDeletion past its furthest end.
    if (BlocksBranch* first = t.FirstBranch();
        first && first->head && first->head != follower->activeBlock) {
        EndlessBlock* head = first->head->component.Get();
        if (head && !head->toDelete &&
            follower->trackPos > head->GetMaxEndTrackPosition() + t.distForDeletion)
            head->toDelete = true;
        if (!head || head->toDelete)
            PopBlock(t, first);
    }
    ClearUnlinkedBranches(t);
    // Grow ahead: one block per open end a frame. Going down keeps the indices still to
    // visit valid when a fork removes its open end and appends the new ones.
    for (int i = static_cast<int>(t.openBranches.size()) - 1; i >= 0; --i) {
        if (static_cast<std::size_t>(i) >= t.openBranches.size())
            continue;
        const OpenBranch& ob = t.openBranches[static_cast<std::size_t>(i)];
        if (ob.lastBlock &&
            follower->trackPos > ob.lastBlock->GetMaxEndTrackPosition() - t.minDistance)
            t.PushBlock(i, ob.lastBlockLinkIndex);
    }
}

template <class Track>
void StreamingAccess::StartRoad(Track& t) {
    ReleaseRoad(t);
    ReserveRoad(t);
    t.branches.push_back(t.pool_.NewBranch());
    t.openBranches.push_back(OpenBranch{t.branches.back(), nullptr, 0});
    t.PushBlock(0, 0);
    if (!t.openBranches.empty())
        t.PushBlock(0, 0);
}

template <class Track>
void StreamingAccess::ReleaseRoad(Track& t) {
    for (BlocksBranch* branch : t.branches) {
        for (BlockNode* node = branch->head; node;) {
            BlockNode* next = node->next;
            t.pool_.Release(node);
            node = next;
        }
        t.pool_.Release(branch);
    }
    t.branches.clear();
    t.openBranches.clear();
}

template <class Track>
void StreamingAccess::ForgetFollower(Track& t) {
    // The nodes and branches live in this track's pool: a follower still pointing into
    // them after the track is gone would read freed memory.
    EndlessPlayer* follower = t.controller.Get();
    if (!follower || !follower->activeBranch)
        return;
    if (std::find(t.branches.begin(), t.branches.end(), follower->activeBranch) == t.branches.end())
        return;
    follower->activeBranch = nullptr;
    follower->activeBlock = nullptr;
    follower->prevBlock = nullptr;
}

template <class Track>
void StreamingAccess::ReserveRoad(Track& t) {
    // The road never holds more blocks than there are instances.
    const std::size_t blocks = t.InstanceCount();
    t.pool_.Reserve(blocks);
    if (t.branches.capacity() < 2 * blocks + 2)
        t.branches.reserve(2 * blocks + 2);
    if (t.openBranches.capacity() < 2 * blocks + 2)
        t.openBranches.reserve(2 * blocks + 2);
}

template <class Track>
void StreamingAccess::FillNode(Track& t, BlockNode& node, EndlessBlock& block) {
    (void)t;
    node.block = &block.Object();
    node.component = &block;
    node.objects.clear();
    engine::Transform& transform = block.Object().GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i)
        if (EndlessObject* object = transform.Child(i).GetComponent<EndlessObject>())
            node.objects.push_back(object);
}

template <class Track>
void StreamingAccess::PushBlock(Track& t, int openBranchIndex, int nextLinkIndex) {
    if (openBranchIndex < 0 || static_cast<std::size_t>(openBranchIndex) >= t.openBranches.size()) {
        engine::log::Error("EndlessTrack: no open branch #{} to push a block on", openBranchIndex);
        return;
    }
    const int id = t.GetRandomBlockId(openBranchIndex, nextLinkIndex);
    if (id < 0) {
        engine::log::Error("EndlessTrack: no block to place on open branch #{}; skipping this push",
                           openBranchIndex);
        return;
    }
    BlocksBranch* b = t.openBranches[static_cast<std::size_t>(openBranchIndex)].branch;
    EndlessBlock* block = nullptr;
    const std::vector<TrackBranch*>* forks = nullptr;
    if (!b->head) {
        block = FirstBlockOfBranch(t, id);
        if (!block) {
            engine::log::Error("EndlessTrack: block #{} has no instance; skipping this push", id);
            return;
        }
        BlockNode* node = t.pool_.NewNode();
        FillNode(t, *node, *block);
        b->head = b->tail = node;
        engine::SceneObject* prev = nullptr;
        int exit = 0;
        if (b->prev && b->prev->tail) {
            prev = b->prev->tail->block.Get();
            const auto& siblings = b->prev->links;
            const auto at = std::find(siblings.begin(), siblings.end(), b);
            exit = at == siblings.end() ? 0 : static_cast<int>(at - siblings.begin());
        }
        OpenBranch& ob = t.openBranches[static_cast<std::size_t>(openBranchIndex)];
        forks = &t.PlaceBlock(ob, *b->trackBranch, prev, block->Object(), exit);
        ob.lastBlock = block;
        ob.lastBlockLinkIndex = 0;
    } else {
        block = NextBlock(t, id);
        if (!block) {
            engine::log::Error("EndlessTrack: block #{} has no instance; skipping this push", id);
            return;
        }
        BlockNode* node = t.pool_.NewNode();
        FillNode(t, *node, *block);
        node->prev = b->tail;
        b->tail->next = node;
        b->tail = node;
        OpenBranch& ob = t.openBranches[static_cast<std::size_t>(openBranchIndex)];
        forks = &t.PlaceBlock(ob, *b->trackBranch, node->prev->block.Get(), block->Object(), 0);
        ob.lastBlock = block;
        ob.lastBlockLinkIndex = 0;
    }

    // Whether the road forks is the placed instance's own business: its links and the
    // branches its segments made.
    if (block->links.size() < 3)
        return;
    if (forks->empty()) {
        engine::log::Error("EndlessTrack: block \"{}\" has {} exits but its road does not split",
                           block->Object().Name(), block->links.size() - 1);
        return;
    }
    const int exits = static_cast<int>(block->links.size()) - 1;
    t.openBranches.erase(t.openBranches.begin() + openBranchIndex);
    b->links.assign(static_cast<std::size_t>(exits), nullptr);
    for (std::size_t k = 0; k < forks->size(); ++k) {
        TrackBranch* track = (*forks)[k];
        Mark* first = track->Count() > 0 ? (*track)[0] : nullptr;
        int exit = -1;
        for (int e = 0; e < exits && first; ++e) {
            EndlessBlockLink* link = block->links[static_cast<std::size_t>(e + 1)].Get();
            if (link && link->firstBranchToken.Get() == first &&
                !b->links[static_cast<std::size_t>(e)]) {
                exit = e;
                break;
            }
        }
        if (exit < 0) {
            engine::log::Error(
                "EndlessTrack: branch #{} of block \"{}\" leaves through no exit; skipped", k,
                block->Object().Name());
            t.pool_.TrackBranches().Release(track);
            continue;
        }
        BlocksBranch* child = t.pool_.NewBranch(track);
        child->prev = b;
        b->links[static_cast<std::size_t>(exit)] = child;
        block->links[static_cast<std::size_t>(exit + 1)]->branch = child;
        engine::log::Info("Link #{} got branch #{}", exit, k);
        t.openBranches.push_back(OpenBranch{child, block, exit});
        t.branches.push_back(child);
    }
}

template <class Track>
const std::vector<TrackBranch*>&
StreamingAccess::PlaceBlock(Track& t, TrackBranch& activeBranch, engine::SceneObject* prevBlock,
                            engine::SceneObject& newBlock, int nextLinkIndex) {
    EndlessBlock* block = newBlock.GetComponent<EndlessBlock>();
    if (!block) {
        engine::log::Error("EndlessTrack: \"{}\" carries no block", newBlock.Name());
        return t.noBranches_;
    }
    EndlessBlock* prev = prevBlock ? prevBlock->GetComponent<EndlessBlock>() : nullptr;
    const float start = prev ? prev->GetEndTrackPosition(nextLinkIndex) : 0.0f;

    // Blocks never turn: the road's heading lives in its segments.
    engine::Transform& transform = newBlock.GetTransform();
    engine::Vector3 position{};
    EndlessBlockLink* exit = nullptr;
    if (prev && nextLinkIndex >= 0 &&
        static_cast<std::size_t>(nextLinkIndex) + 1 < prev->links.size())
        exit = prev->links[static_cast<std::size_t>(nextLinkIndex) + 1].Get();
    if (prev && !exit)
        engine::log::Error("EndlessTrack: block \"{}\" has no exit #{}", prevBlock->Name(),
                           nextLinkIndex);
    if (exit) {
        // The entry link lands on the exit link: the block goes where the entry's offset
        // from the block, undone from the exit's pose, puts it.
        engine::Vector3 entryPosition{};
        engine::Quaternion entryRotation = engine::Quaternion::Identity();
        if (!block->links.empty())
            if (EndlessBlockLink* entry = block->links[0].Get()) {
                const engine::Transform& root = transform;
                const engine::Transform& e = entry->Object().GetTransform();
                const engine::Quaternion rootInverse = root.Rotation().Inverse();
                entryPosition = rootInverse * (e.Position() - root.Position());
                entryRotation = rootInverse * e.Rotation();
            }
        const engine::Vector3 undo = entryRotation.Inverse() * (entryPosition * -1.0f);
        position = exit->Object().GetTransform().TransformPoint(undo);
    }
    transform.SetPositionAndRotation(position, engine::Quaternion::Identity());

    // Layer: none without layers; the relax layer in relax mode; otherwise the first layer
    // from a random one on that admits the difficulty, the random one if none does.
    const int n = static_cast<int>(block->layers.size());
    int layer = -1;
    if (n > 0) {
        if (t.relaxRailsLength > 0.0f) {
            for (int i = 0; i < n && layer < 0; ++i)
                if (IsRelaxLayer(block->layers[static_cast<std::size_t>(i)]))
                    layer = i;
        } else {
            const int difficulty = t.controller ? t.controller->GetDifficultyValue() : 0;
            const int r = Track::rng.Range(0, n);
            layer = r;
            for (int k = 0; k < n; ++k) {
                const int i = (r + k) % n;
                if (block->IsDifficultyInRange(i, difficulty) &&
                    !IsRelaxLayer(block->layers[static_cast<std::size_t>(i)])) {
                    layer = i;
                    break;
                }
            }
        }
    }
    block->activeLayer = layer;

    newBlock.Broadcast(kOnMove, engine::Receiver::Optional);
    block->branchPool = &t.pool_.TrackBranches();
    const std::vector<TrackBranch*>& forks = block->AddToBranch(activeBranch);

    if (t.relaxRailsLength > 0.0f) {
        t.relaxRailsLength -= block->GetMaxEndTrackPosition() - start;
        if (t.relaxRailsLength < 0.0f)
            t.relaxRailsLength = -1.0f;
    }
    return forks;
}

template <class Track>
int StreamingAccess::GetRandomBlockId(Track& t, int openBranchIndex, int nextLinkIndex) {
    const int difficulty = t.controller ? t.controller->GetDifficultyValue() : 0;
    EndlessBlockLink* exit = nullptr;
    if (openBranchIndex >= 0 && static_cast<std::size_t>(openBranchIndex) < t.openBranches.size())
        if (EndlessBlock* last =
                t.openBranches[static_cast<std::size_t>(openBranchIndex)].lastBlock)
            if (nextLinkIndex >= 0 &&
                static_cast<std::size_t>(nextLinkIndex) + 1 < last->links.size())
                exit = last->links[static_cast<std::size_t>(nextLinkIndex) + 1].Get();
    const bool relax = t.relaxRailsLength > 0.0f;
    const std::size_t setSize = static_cast<std::size_t>(std::max(1, t.randomSetSize));

    auto listed = [](const std::vector<engine::Ref<EndlessBlock>>& list, int id) {
        for (const engine::Ref<EndlessBlock>& entry : list)
            if (const EndlessBlock* b = entry.Get(); b && b->id == id)
                return true;
        return false;
    };
    // Strictness 0 applies every rule; 1 drops the exit's lists; 2 also the difficulty,
    // leaving any block of the current set.
    auto eligible = [&](int id, int strictness) {
        if (id < 0 || static_cast<std::size_t>(id) >= t.blocks.size() ||
            !t.blocks[static_cast<std::size_t>(id)])
            return false;
        if (!InCurrentSet(t, id))
            return false;
        const EndlessBlock& proto = *t.blocks[static_cast<std::size_t>(id)];
        if (strictness < 2) {
            if (relax ? proto.excludeFromRelax : !proto.IsDifficultyInRange(difficulty))
                return false;
        }
        if (strictness < 1 && exit) {
            if (!exit->whiteList.empty())
                return listed(exit->whiteList, id);
            if (listed(exit->blackList, id))
                return false;
        }
        return true;
    };

    t.candidates_.clear();
    for (int strictness = 0; strictness < 3 && t.candidates_.empty(); ++strictness) {
        if (strictness == 1)
            engine::log::Info(
                "EndlessTrack: no block fits open branch #{}; ignoring the exit's lists",
                openBranchIndex);
        else if (strictness == 2)
            engine::log::Info(
                "EndlessTrack: no block fits open branch #{}; ignoring the difficulty",
                openBranchIndex);
        for (auto it = t.blockIdsLRU.begin(); it != t.blockIdsLRU.end(); ++it) {
            if (t.candidates_.size() >= setSize)
                break;
            if (eligible(*it, strictness))
                t.candidates_.push_back(it);
        }
    }
    if (t.candidates_.empty())
        return -1;
    // A draw past the filled slots falls through to slot 0, the least recently used one.
    const std::size_t r = static_cast<std::size_t>(Track::rng.Range(0, static_cast<int>(setSize)));
    const auto chosen = t.candidates_[r < t.candidates_.size() ? r : 0];
    const int id = *chosen;
    t.blockIdsLRU.splice(t.blockIdsLRU.end(), t.blockIdsLRU, chosen);
    t.candidates_.clear();
    return id;
}

template <class Track>
bool StreamingAccess::PopBlock(Track& t, BlocksBranch* branch) {
    if (!branch || !branch->head)
        return true;
    BlockNode* node = branch->head;
    if (EndlessBlock* block = node->component.Get())
        ReleaseInstance(*block);
    if (node != branch->tail) {
        branch->head = node->next;
        branch->head->prev = nullptr;
        t.pool_.Release(node);
        return false;
    }
    // The branch is finished: its children become roots.
    for (BlocksBranch* child : branch->links)
        if (child)
            child->prev = nullptr;
    const auto at = std::find(t.branches.begin(), t.branches.end(), branch);
    if (at != t.branches.end())
        t.branches.erase(at);
    if (const int open = FindOpenBranchIndex(t, branch); open >= 0)
        t.openBranches.erase(t.openBranches.begin() + open);
    branch->head = branch->tail = nullptr;
    t.pool_.Release(node);
    t.pool_.Release(branch);
    return true;
}

template <class Track>
void StreamingAccess::ClearUnlinkedBranches(Track& t) {
    const EndlessPlayer* follower = t.controller.Get();
    const BlocksBranch* activeBranch = follower ? follower->activeBranch : nullptr;
    const BlockNode* activeBlock = follower ? follower->activeBlock : nullptr;
    for (int i = static_cast<int>(t.branches.size()) - 1; i >= 0; --i) {
        if (static_cast<std::size_t>(i) >= t.branches.size())
            continue;
        BlocksBranch* b = t.branches[static_cast<std::size_t>(i)];
        if (!b->head || b == activeBranch || b->tail == activeBlock || b->prev)
            continue;
        engine::log::Info("Clearing branch #{}", i);
        while (!PopBlock(t, b)) {
        }
    }
}

template <class Track>
int StreamingAccess::FindOpenBranchIndex(const Track& t, const BlocksBranch* branch) {
    for (std::size_t i = 0; i < t.openBranches.size(); ++i)
        if (t.openBranches[i].branch == branch)
            return static_cast<int>(i);
    return -1;
}

void StreamingAccess::ReleaseInstance(EndlessBlock& block) {
    block.used = false;
    // Inactive objects receive no messages: the exits forget their branches either way.
    for (const engine::Ref<EndlessBlockLink>& link : block.links)
        if (EndlessBlockLink* l = link.Get())
            l->branch = nullptr;
    engine::SceneObject& object = block.Object();
    if (object.ActiveInHierarchy())
        object.Broadcast(kOnPopFromTrack, engine::Receiver::Optional);
    object.SetActive(false);
}

void StreamingAccess::Shuffle(engine::Random& rng, std::list<int>& list) {
    std::vector<std::pair<std::uint8_t, int>> keyed;
    keyed.reserve(list.size());
    for (int id : list)
        keyed.emplace_back(rng.NextByte(), id);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    list.clear();
    for (const auto& entry : keyed)
        list.push_back(entry.second);
}

EndlessBlock* StreamingAccess::CloneBlock(engine::SceneObject& parent, EndlessBlock& prototype) {
    engine::SceneObject& clone = parent.GetEngine().Copy(prototype.Object(), &parent);
    EndlessBlock* block = clone.GetComponent<EndlessBlock>();
    if (block) {
        block->used = false;
        block->toDelete = false;
        block->id = prototype.id;
    }
    clone.SetActive(false);
    return block;
}

#define LANEFIRE_STREAMING_FOR(Track)                                                              \
    template void StreamingAccess::Frame<Track>(Track&);                                           \
    template void StreamingAccess::StartRoad<Track>(Track&);                                       \
    template void StreamingAccess::ReleaseRoad<Track>(Track&);                                     \
    template void StreamingAccess::ReserveRoad<Track>(Track&);                                     \
    template void StreamingAccess::ForgetFollower<Track>(Track&);                                  \
    template void StreamingAccess::PushBlock<Track>(Track&, int, int);                             \
    template const std::vector<TrackBranch*>& StreamingAccess::PlaceBlock<Track>(                  \
        Track&, TrackBranch&, engine::SceneObject*, engine::SceneObject&, int);                    \
    template int StreamingAccess::GetRandomBlockId<Track>(Track&, int, int);                       \
    template bool StreamingAccess::PopBlock<Track>(Track&, BlocksBranch*);                         \
    template void StreamingAccess::ClearUnlinkedBranches<Track>(Track&);                           \
    template int StreamingAccess::FindOpenBranchIndex<Track>(const Track&, const BlocksBranch*);
LANEFIRE_STREAMING_FOR(EndlessTrackInternal)
LANEFIRE_STREAMING_FOR(EndlessTrack)
#undef LANEFIRE_STREAMING_FOR

// ---------------------------------------------------------------------------------------
// EndlessTrackInternal

engine::Random EndlessTrackInternal::rng;

void EndlessTrackInternal::Describe(engine::TypeBuilder& b) {
    b.Field<&EndlessTrackInternal::blocks>("blocks");
    b.Field<&EndlessTrackInternal::controller>("controller");
    b.Field<&EndlessTrackInternal::randomSetSize>("randomSetSize");
    b.Field<&EndlessTrackInternal::minDistance>("minDistance");
    b.Field<&EndlessTrackInternal::distForDeletion>("distForDeletion");
    b.Field<&EndlessTrackInternal::relaxDeltaTimeMin>("relaxDeltaTimeMin");
    b.Field<&EndlessTrackInternal::relaxDeltaTimeMax>("relaxDeltaTimeMax");
    b.Field<&EndlessTrackInternal::noRelaxAfterMeters>("noRelaxAfterMeters");
    b.Message<&EndlessTrackInternal::OnStartGame>("OnStartGame");
    b.Message<&EndlessTrackInternal::OnGameover>("OnGameover");
}

void EndlessTrackInternal::Setup() {
    if (setupDone_)
        return;
    setupDone_ = true;
    branches.reserve(16);
    openBranches.reserve(16);
    candidates_.reserve(static_cast<std::size_t>(std::max(1, randomSetSize)));
    blocksCache.assign(blocks.size(), {});
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EndlessBlock* proto = blocks[i].Get();
        if (!proto) {
            engine::log::Error("EndlessTrackInternal: block slot {} is empty", i);
            continue;
        }
        proto->id = static_cast<int>(i);
        const int copies = 2 * static_cast<int>(proto->frequency) + 1;
        for (int c = 0; c < copies; ++c)
            blockIdsLRU.push_back(static_cast<int>(i));
        const int instances = static_cast<int>(proto->cacheSize) + 1;
        for (int c = 0; c < instances; ++c)
            if (EndlessBlock* made = StreamingAccess::CloneBlock(Object(), *proto))
                blocksCache[i].push_back(made);
    }
    StreamingAccess::Shuffle(rng, blockIdsLRU);
}

void EndlessTrackInternal::OnStart() {
    Setup();
}

void EndlessTrackInternal::OnDestroy() {
    StreamingAccess::ForgetFollower(*this);
}

void EndlessTrackInternal::OnFrame() {
    if (gameStarted)
        StreamingAccess::Frame(*this);
}

void EndlessTrackInternal::OnStartGame() {
    Setup();
    gameStarted = true;
    StreamingAccess::StartRoad(*this);
    if (EndlessPlayer* follower = controller.Get())
        follower->StartRunning(FirstBranch());
}

void EndlessTrackInternal::OnGameover() {
    if (EndlessPlayer* follower = controller.Get())
        follower->EndRunning();
    for (auto list = blocksCache.rbegin(); list != blocksCache.rend(); ++list)
        for (const engine::Ref<EndlessBlock>& instance : *list)
            if (EndlessBlock* block = instance.Get())
                StreamingAccess::ReleaseInstance(*block);
    StreamingAccess::ReleaseRoad(*this);
    gameStarted = false;
    nextRelaxTime = -1.0f;
    relaxRailsLength = -1.0f;
}

void EndlessTrackInternal::PushBlock(int openBranchIndex, int nextLinkIndex) {
    StreamingAccess::PushBlock(*this, openBranchIndex, nextLinkIndex);
}

const std::vector<TrackBranch*>& EndlessTrackInternal::PlaceBlock(OpenBranch& openBranch,
                                                                  TrackBranch& activeBranch,
                                                                  engine::SceneObject* prevBlock,
                                                                  engine::SceneObject& newBlock,
                                                                  int nextLinkIndex) {
    (void)openBranch;
    return StreamingAccess::PlaceBlock(*this, activeBranch, prevBlock, newBlock, nextLinkIndex);
}

int EndlessTrackInternal::GetRandomBlockId(int openBranchIndex, int nextLinkIndex) {
    return StreamingAccess::GetRandomBlockId(*this, openBranchIndex, nextLinkIndex);
}

EndlessBlock* EndlessTrackInternal::GetFreeBlock(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= blocks.size() ||
        !blocks[static_cast<std::size_t>(id)])
        return nullptr;
    if (blocksCache.size() < blocks.size())
        blocksCache.resize(blocks.size());
    auto& cache = blocksCache[static_cast<std::size_t>(id)];
    for (const engine::Ref<EndlessBlock>& instance : cache)
        if (EndlessBlock* block = instance.Get(); block && !block->used) {
            block->used = true;
            block->Object().SetActive(true);
            return block;
        }
    engine::log::Info("New block #{}", id);
    EndlessBlock* made =
        StreamingAccess::CloneBlock(Object(), *blocks[static_cast<std::size_t>(id)]);
    if (!made)
        return nullptr;
    made->used = true;
    made->Object().SetActive(true);
    cache.push_back(made);
    StreamingAccess::ReserveRoad(*this);
    return made;
}

bool EndlessTrackInternal::PopBlock(BlocksBranch* branch) {
    return StreamingAccess::PopBlock(*this, branch);
}

void EndlessTrackInternal::ClearUnlinkedBranches() {
    StreamingAccess::ClearUnlinkedBranches(*this);
}

int EndlessTrackInternal::FindOpenBranchIndex(const BlocksBranch* branch) const {
    return StreamingAccess::FindOpenBranchIndex(*this, branch);
}

std::size_t EndlessTrackInternal::InstanceCount() const {
    std::size_t n = 0;
    for (const auto& list : blocksCache)
        n += list.size();
    return n;
}

} // namespace game
