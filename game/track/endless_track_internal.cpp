#include "game/track/endless_track_internal.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/track/endless_block.hpp"
#include "game/track/endless_player.hpp"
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

} // namespace

// ---------------------------------------------------------------------------------------
// Road records and their pool

engine::Transform* EndlessRoad::BlockNode::transform() const {
    engine::SceneObject* object = block.Get();
    return object ? &object->GetTransform() : nullptr;
}

EndlessRoad::RoadPool::RoadPool()
    : trackBranches_(std::make_unique<TrackBranchPool>()) {}

EndlessRoad::RoadPool::~RoadPool() = default;

EndlessRoad::BlockNode* EndlessRoad::RoadPool::NewNode() {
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

void EndlessRoad::RoadPool::Release(BlockNode* node) {
    if (!node)
        return;
    node->block = nullptr;
    node->component = nullptr;
    node->prev = nullptr;
    node->next = nullptr;
    node->objects.clear();
    freeNodes_.push_back(node);
}

void EndlessRoad::RoadPool::Reserve(std::size_t blocks) {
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

EndlessRoad::BlocksBranch* EndlessRoad::RoadPool::NewBranch() {
    return NewBranch(trackBranches_->Acquire());
}

EndlessRoad::BlocksBranch* EndlessRoad::RoadPool::NewBranch(TrackBranch* track) {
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

void EndlessRoad::RoadPool::Release(BlocksBranch* branch) {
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
// EndlessRoad: set-up and the instance pool

void EndlessRoad::Describe(engine::TypeBuilder& b) {
    b.Field<&EndlessRoad::controller>("controller");
    b.Field<&EndlessRoad::randomSetSize>("randomSetSize");
    b.Field<&EndlessRoad::minDistance>("minDistance");
    b.Field<&EndlessRoad::distForDeletion>("distForDeletion");
    b.Field<&EndlessRoad::relaxDeltaTimeMin>("relaxDeltaTimeMin");
    b.Field<&EndlessRoad::relaxDeltaTimeMax>("relaxDeltaTimeMax");
    b.Field<&EndlessRoad::noRelaxAfterMeters>("noRelaxAfterMeters");
}

void EndlessRoad::OnCreate() {
    // Two draws, so the track's stream depends on the whole of the engine's state.
    engine::Random& engineRng = GetEngine().Rng();
    const std::uint64_t high = engineRng.NextU32();
    rng.Seed(high << 32 | engineRng.NextU32());
}

void EndlessRoad::OnFrame() {
    if (!gameStarted)
        return;
    EndlessPlayer* follower = controller.Get();
    if (!follower)
        return;
    // Release behind: at most one block a frame, marked and released on the frame the
    // follower has gone distForDeletion past its furthest end.
    if (BlocksBranch* first = FirstBranch();
        first && first->head && first->head != follower->activeBlock) {
        EndlessBlock* head = first->head->component.Get();
        if (head && !head->toDelete &&
            follower->trackPos > head->GetMaxEndTrackPosition() + distForDeletion)
            head->toDelete = true;
        if (!head || head->toDelete)
            PopBlock(first);
    }
    ClearUnlinkedBranches();
    // Grow ahead: one block per open end a frame. Going down keeps the indices still to
    // visit valid when a fork removes its open end and appends the new ones.
    for (int i = static_cast<int>(openBranches.size()) - 1; i >= 0; --i) {
        if (static_cast<std::size_t>(i) >= openBranches.size())
            continue;
        const OpenBranch& ob = openBranches[static_cast<std::size_t>(i)];
        if (ob.lastBlock &&
            follower->trackPos > ob.lastBlock->GetMaxEndTrackPosition() - minDistance)
            PushBlock(i, ob.lastBlockLinkIndex);
    }
}

void EndlessRoad::OnDestroy() {
    ForgetFollower();
}

bool EndlessRoad::InPlay(int id) const {
    (void)id;
    return true;
}

void EndlessRoad::FillCache() {
    branches.reserve(16);
    openBranches.reserve(16);
    candidates_.reserve(static_cast<std::size_t>(std::max(1, randomSetSize)));
    blocksCache.assign(blocks.size(), {});
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EndlessBlock* proto = blocks[i].Get();
        if (!proto) {
            engine::log::Error("{}: block slot {} is empty", Type().Name(), i);
            continue;
        }
        proto->id = static_cast<int>(i);
        const int copies = 2 * static_cast<int>(proto->frequency) + 1;
        for (int c = 0; c < copies; ++c)
            blockIdsLRU.push_back(static_cast<int>(i));
        const int instances = static_cast<int>(proto->cacheSize) + 1;
        for (int c = 0; c < instances; ++c)
            if (EndlessBlock* made = CloneBlock(*proto))
                blocksCache[i].push_back(made);
    }
    Shuffle(blockIdsLRU);
}

EndlessBlock* EndlessRoad::FreeInstance(int id, bool announceNew) {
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
    if (announceNew)
        engine::log::Info("New block #{}", id);
    EndlessBlock* made = CloneBlock(*blocks[static_cast<std::size_t>(id)]);
    if (!made)
        return nullptr;
    made->used = true;
    made->Object().GetTransform().SetPosition(engine::Vector3{});
    made->Object().SetActive(true);
    cache.push_back(made);
    ReserveRoad();
    return made;
}

EndlessBlock* EndlessRoad::CloneBlock(EndlessBlock& prototype) {
    engine::SceneObject& clone = GetEngine().Copy(prototype.Object(), &Object());
    EndlessBlock* block = clone.FindComponent<EndlessBlock>();
    if (block) {
        block->used = false;
        block->toDelete = false;
        block->id = prototype.id;
    }
    clone.SetActive(false);
    return block;
}

void EndlessRoad::ReleaseInstance(EndlessBlock& block) {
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

void EndlessRoad::Shuffle(std::list<int>& list) {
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

std::size_t EndlessRoad::InstanceCount() const {
    std::size_t n = 0;
    for (const auto& list : blocksCache)
        n += list.size();
    return n;
}

// ---------------------------------------------------------------------------------------
// EndlessRoad: the road

void EndlessRoad::StartRun() {
    gameStarted = true;
    ReleaseRoad();
    ReserveRoad();
    branches.push_back(pool_.NewBranch());
    openBranches.push_back(OpenBranch{branches.back(), nullptr, 0});
    PushBlock(0, 0);
    if (!openBranches.empty())
        PushBlock(0, 0);
}

void EndlessRoad::EndRun() {
    if (EndlessPlayer* follower = controller.Get())
        follower->EndRunning();
    for (auto list = blocksCache.rbegin(); list != blocksCache.rend(); ++list)
        for (const engine::Ref<EndlessBlock>& instance : *list)
            if (EndlessBlock* block = instance.Get())
                ReleaseInstance(*block);
    ReleaseRoad();
    gameStarted = false;
    nextRelaxTime = -1.0f;
    relaxRailsLength = -1.0f;
}

void EndlessRoad::ReleaseRoad() {
    for (BlocksBranch* branch : branches) {
        for (BlockNode* node = branch->head; node;) {
            BlockNode* next = node->next;
            pool_.Release(node);
            node = next;
        }
        pool_.Release(branch);
    }
    branches.clear();
    openBranches.clear();
}

void EndlessRoad::ForgetFollower() {
    // The nodes and branches live in this track's pool: a follower still pointing into
    // them after the track is gone would read freed memory.
    EndlessPlayer* follower = controller.Get();
    if (!follower || !follower->activeBranch)
        return;
    if (std::find(branches.begin(), branches.end(), follower->activeBranch) == branches.end())
        return;
    follower->activeBranch = nullptr;
    follower->activeBlock = nullptr;
    follower->prevBlock = nullptr;
}

void EndlessRoad::ReserveRoad() {
    // The road never holds more blocks than there are instances.
    const std::size_t count = InstanceCount();
    pool_.Reserve(count);
    if (branches.capacity() < 2 * count + 2)
        branches.reserve(2 * count + 2);
    if (openBranches.capacity() < 2 * count + 2)
        openBranches.reserve(2 * count + 2);
}

void EndlessRoad::FillNode(BlockNode& node, EndlessBlock& block) {
    node.block = &block.Object();
    node.component = &block;
    node.objects.clear();
    engine::Transform& transform = block.Object().GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i)
        if (EndlessObject* object = transform.Child(i).FindComponent<EndlessObject>())
            node.objects.push_back(object);
}

void EndlessRoad::PushBlock(int openBranchIndex, int nextLinkIndex) {
    if (openBranchIndex < 0 || static_cast<std::size_t>(openBranchIndex) >= openBranches.size()) {
        engine::log::Error("EndlessTrack: no open branch #{} to push a block on", openBranchIndex);
        return;
    }
    const int id = GetRandomBlockId(openBranchIndex, nextLinkIndex);
    if (id < 0) {
        engine::log::Error("EndlessTrack: no block to place on open branch #{}; skipping this push",
                           openBranchIndex);
        return;
    }
    BlocksBranch* b = openBranches[static_cast<std::size_t>(openBranchIndex)].branch;
    EndlessBlock* block = nullptr;
    const std::vector<TrackBranch*>* forks = nullptr;
    if (!b->head) {
        // Only the run's first block may open the road with a block of the track's own
        // choosing; behind a fork the road goes on with the block drawn for the exit.
        block = TakeBlock(id, b->prev ? Placing::ForkExit : Placing::RunStart);
        if (!block) {
            engine::log::Error("EndlessTrack: block #{} has no instance; skipping this push", id);
            return;
        }
        BlockNode* node = pool_.NewNode();
        FillNode(*node, *block);
        b->head = b->tail = node;
        engine::SceneObject* prev = nullptr;
        int exit = 0;
        if (b->prev && b->prev->tail) {
            prev = b->prev->tail->block.Get();
            const auto& siblings = b->prev->links;
            const auto at = std::find(siblings.begin(), siblings.end(), b);
            exit = at == siblings.end() ? 0 : static_cast<int>(at - siblings.begin());
        }
        OpenBranch& ob = openBranches[static_cast<std::size_t>(openBranchIndex)];
        forks = &PlaceBlock(ob, *b->trackBranch, prev, block->Object(), exit);
        ob.lastBlock = block;
        ob.lastBlockLinkIndex = 0;
    } else {
        block = TakeBlock(id, Placing::Next);
        if (!block) {
            engine::log::Error("EndlessTrack: block #{} has no instance; skipping this push", id);
            return;
        }
        BlockNode* node = pool_.NewNode();
        FillNode(*node, *block);
        node->prev = b->tail;
        b->tail->next = node;
        b->tail = node;
        OpenBranch& ob = openBranches[static_cast<std::size_t>(openBranchIndex)];
        forks = &PlaceBlock(ob, *b->trackBranch, node->prev->block.Get(), block->Object(), 0);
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
    openBranches.erase(openBranches.begin() + openBranchIndex);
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
            pool_.TrackBranches().Release(track);
            continue;
        }
        BlocksBranch* child = pool_.NewBranch(track);
        child->prev = b;
        b->links[static_cast<std::size_t>(exit)] = child;
        block->links[static_cast<std::size_t>(exit + 1)]->branch = child;
        engine::log::Info("Link #{} got branch #{}", exit, k);
        openBranches.push_back(OpenBranch{child, block, exit});
        branches.push_back(child);
    }
}

const std::vector<TrackBranch*>& EndlessRoad::PlaceBlock(OpenBranch& openBranch,
                                                         TrackBranch& activeBranch,
                                                         engine::SceneObject* prevBlock,
                                                         engine::SceneObject& newBlock,
                                                         int nextLinkIndex) {
    (void)openBranch;
    EndlessBlock* block = newBlock.FindComponent<EndlessBlock>();
    if (!block) {
        engine::log::Error("EndlessTrack: \"{}\" carries no block", newBlock.Name());
        return noBranches_;
    }
    EndlessBlock* prev = prevBlock ? prevBlock->FindComponent<EndlessBlock>() : nullptr;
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
        if (relaxRailsLength > 0.0f) {
            for (int i = 0; i < n && layer < 0; ++i)
                if (IsRelaxLayer(block->layers[static_cast<std::size_t>(i)]))
                    layer = i;
        } else {
            const int difficulty = controller ? controller->GetDifficultyValue() : 0;
            const int r = rng.Range(0, n);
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
    block->branchPool = &pool_.TrackBranches();
    const std::vector<TrackBranch*>& forks = block->AddToBranch(activeBranch);

    if (relaxRailsLength > 0.0f) {
        relaxRailsLength -= block->GetMaxEndTrackPosition() - start;
        if (relaxRailsLength < 0.0f)
            relaxRailsLength = -1.0f;
    }
    return forks;
}

int EndlessRoad::GetRandomBlockId(int openBranchIndex, int nextLinkIndex) {
    const int difficulty = controller ? controller->GetDifficultyValue() : 0;
    EndlessBlockLink* exit = nullptr;
    if (openBranchIndex >= 0 && static_cast<std::size_t>(openBranchIndex) < openBranches.size())
        if (EndlessBlock* last = openBranches[static_cast<std::size_t>(openBranchIndex)].lastBlock)
            if (nextLinkIndex >= 0 &&
                static_cast<std::size_t>(nextLinkIndex) + 1 < last->links.size())
                exit = last->links[static_cast<std::size_t>(nextLinkIndex) + 1].Get();
    const bool relax = relaxRailsLength > 0.0f;
    const std::size_t setSize = static_cast<std::size_t>(std::max(1, randomSetSize));

    auto listed = [](const std::vector<engine::Ref<EndlessBlock>>& list, int id) {
        for (const engine::Ref<EndlessBlock>& entry : list)
            if (const EndlessBlock* b = entry.Get(); b && b->id == id)
                return true;
        return false;
    };
    // Strictness 0 applies every rule; 1 drops the exit's lists; 2 also the difficulty,
    // leaving any block in play.
    auto eligible = [&](int id, int strictness) {
        if (id < 0 || static_cast<std::size_t>(id) >= blocks.size() ||
            !blocks[static_cast<std::size_t>(id)])
            return false;
        if (!InPlay(id))
            return false;
        const EndlessBlock& proto = *blocks[static_cast<std::size_t>(id)];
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

    candidates_.clear();
    for (int strictness = 0; strictness < 3 && candidates_.empty(); ++strictness) {
        if (strictness == 1)
            engine::log::Info(
                "EndlessTrack: no block fits open branch #{}; ignoring the exit's lists",
                openBranchIndex);
        else if (strictness == 2)
            engine::log::Info(
                "EndlessTrack: no block fits open branch #{}; ignoring the difficulty",
                openBranchIndex);
        for (auto it = blockIdsLRU.begin(); it != blockIdsLRU.end(); ++it) {
            if (candidates_.size() >= setSize)
                break;
            if (eligible(*it, strictness))
                candidates_.push_back(it);
        }
    }
    if (candidates_.empty())
        return -1;
    // A draw past the filled slots falls through to slot 0, the least recently used one.
    const std::size_t r = static_cast<std::size_t>(rng.Range(0, static_cast<int>(setSize)));
    const auto chosen = candidates_[r < candidates_.size() ? r : 0];
    const int id = *chosen;
    blockIdsLRU.splice(blockIdsLRU.end(), blockIdsLRU, chosen);
    candidates_.clear();
    return id;
}

bool EndlessRoad::PopBlock(BlocksBranch* branch) {
    if (!branch || !branch->head)
        return true;
    BlockNode* node = branch->head;
    if (EndlessBlock* block = node->component.Get())
        ReleaseInstance(*block);
    if (node != branch->tail) {
        branch->head = node->next;
        branch->head->prev = nullptr;
        pool_.Release(node);
        return false;
    }
    // The branch is finished: its children become roots.
    for (BlocksBranch* child : branch->links)
        if (child)
            child->prev = nullptr;
    const auto at = std::find(branches.begin(), branches.end(), branch);
    if (at != branches.end())
        branches.erase(at);
    if (const int open = FindOpenBranchIndex(branch); open >= 0)
        openBranches.erase(openBranches.begin() + open);
    branch->head = branch->tail = nullptr;
    pool_.Release(node);
    pool_.Release(branch);
    return true;
}

void EndlessRoad::ClearUnlinkedBranches() {
    const EndlessPlayer* follower = controller.Get();
    const BlocksBranch* activeBranch = follower ? follower->activeBranch : nullptr;
    const BlockNode* activeBlock = follower ? follower->activeBlock : nullptr;
    for (int i = static_cast<int>(branches.size()) - 1; i >= 0; --i) {
        if (static_cast<std::size_t>(i) >= branches.size())
            continue;
        BlocksBranch* b = branches[static_cast<std::size_t>(i)];
        if (!b->head || b == activeBranch || b->tail == activeBlock || b->prev)
            continue;
        engine::log::Info("Clearing branch #{}", i);
        while (!PopBlock(b)) {
        }
    }
}

int EndlessRoad::FindOpenBranchIndex(const BlocksBranch* branch) const {
    for (std::size_t i = 0; i < openBranches.size(); ++i)
        if (openBranches[i].branch == branch)
            return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------------------------------
// EndlessTrackInternal

void EndlessTrackInternal::Describe(engine::TypeBuilder& b) {
    EndlessRoad::Describe(b);
    b.Field<&EndlessTrackInternal::blocks>("blocks");
    b.Message<&EndlessTrackInternal::OnStartGame>("OnStartGame");
    b.Message<&EndlessTrackInternal::OnGameover>("OnGameover");
}

void EndlessTrackInternal::Setup() {
    if (setupDone_)
        return;
    setupDone_ = true;
    FillCache();
}

void EndlessTrackInternal::OnStart() {
    Setup();
}

void EndlessTrackInternal::OnStartGame() {
    Setup();
    StartRun();
    if (EndlessPlayer* follower = controller.Get())
        follower->StartRunning(FirstBranch());
}

void EndlessTrackInternal::OnGameover() {
    EndRun();
}

EndlessBlock* EndlessTrackInternal::GetFreeBlock(int id) {
    return FreeInstance(id, true);
}

EndlessBlock* EndlessTrackInternal::TakeBlock(int id, Placing placing) {
    (void)placing; // one list, no transitions: every block is a free one
    return GetFreeBlock(id);
}

} // namespace game
