#pragma once
// The road structure shared by both endless tracks (placed blocks, runs of blocks, open
// ends), and the single-list endless track used by scenes without ambience sets.

#include "engine/core/handle.hpp"
#include "engine/core/random.hpp"
#include "game/core/singleton.hpp"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

namespace game {

class EndlessBlock;
class EndlessObject;
class EndlessPlayer;
class TrackBranch;
class TrackBranchPool;

/// Streams one fixed list of road blocks ahead of the follower and releases them behind
/// it, with no ambience sets. Its nested records are the road structure both endless
/// tracks build and the follower walks.
class EndlessTrackInternal : public Singleton<EndlessTrackInternal> {
public:
    /// One placed block.
    struct BlockNode {
        /// The instance on the road; empty once the node is released.
        engine::Ref<engine::SceneObject> block;
        BlockNode* prev = nullptr;
        BlockNode* next = nullptr;
        engine::Ref<EndlessBlock> component;
        std::vector<engine::Ref<EndlessObject>> objects;
        /// The instance's transform, null when the instance is gone.
        engine::Transform* transform() const;
    };

    /// A run of consecutive blocks that extends one track branch.
    struct BlocksBranch {
        BlockNode* head = nullptr;
        BlockNode* tail = nullptr;
        /// The branch this one forks from; null for a root.
        BlocksBranch* prev = nullptr;
        /// One per exit of the fork block at the tail; empty while the branch does not fork.
        std::vector<BlocksBranch*> links;
        TrackBranch* trackBranch = nullptr;
    };

    /// A branch end that can still grow.
    struct OpenBranch {
        BlocksBranch* branch = nullptr;
        /// The last block placed on it; null before its first block.
        EndlessBlock* lastBlock = nullptr;
        /// The exit of lastBlock the road continues through.
        int lastBlockLinkIndex = 0;
    };

    /// Pooled storage for nodes, branches and track branches: after the first blocks have
    /// gone round, placing and releasing blocks allocates nothing.
    class RoadPool {
    public:
        RoadPool();
        ~RoadPool();
        RoadPool(const RoadPool&) = delete;
        RoadPool& operator=(const RoadPool&) = delete;

        BlockNode* NewNode();
        void Release(BlockNode* node);
        /// A branch with a fresh, empty track branch.
        BlocksBranch* NewBranch();
        /// A branch around an existing track branch (the pool takes it back with the branch).
        BlocksBranch* NewBranch(TrackBranch* trackBranch);
        /// Releases the branch and its track branch.
        void Release(BlocksBranch* branch);
        /// Makes room for a road of `blocks` placed blocks: nodes, branches and track
        /// branches enough that placing them allocates nothing.
        void Reserve(std::size_t blocks);
        /// The pool that hands out the track branches of new forks.
        TrackBranchPool& TrackBranches() { return *trackBranches_; }

    private:
        std::vector<std::unique_ptr<BlockNode>> nodes_;
        std::vector<BlockNode*> freeNodes_;
        std::vector<std::unique_ptr<BlocksBranch>> branches_;
        std::vector<BlocksBranch*> freeBranches_;
        std::unique_ptr<TrackBranchPool> trackBranches_;
    };

    /// This track's own stream, seeded from the engine's generator when it is created.
    engine::Random rng;

    // --- set in the editor ---
    std::vector<engine::Ref<EndlessBlock>> blocks;
    engine::Ref<EndlessPlayer> controller;
    int randomSetSize = 5;
    float minDistance = 25.0f;
    float distForDeletion = 10.0f;
    float relaxDeltaTimeMin = 35.0f;
    float relaxDeltaTimeMax = 45.0f;
    float noRelaxAfterMeters = 2000.0f;

    // --- run time ---
    /// Instances per block id, prepared before the first frame.
    std::vector<std::vector<engine::Ref<EndlessBlock>>> blocksCache;
    /// Block ids, least recently used first; each id entered 2 × frequency + 1 times.
    std::list<int> blockIdsLRU;
    std::vector<BlocksBranch*> branches;
    std::vector<OpenBranch> openBranches;
    bool gameStarted = false;
    float nextRelaxTime = -1.0f;
    float relaxRailsLength = -1.0f;

    /// The root branch the follower starts on; null before a run.
    BlocksBranch* FirstBranch() const { return branches.empty() ? nullptr : branches[0]; }

    void OnStartGame();
    void OnGameover();

    void PushBlock(int openBranchIndex, int nextLinkIndex);
    /// Places newBlock after prevBlock's exit `nextLinkIndex` and extends activeBranch;
    /// returns the track branches of a fork (empty unless the block forks).
    virtual const std::vector<TrackBranch*>&
    PlaceBlock(OpenBranch& openBranch, TrackBranch& activeBranch, engine::SceneObject* prevBlock,
               engine::SceneObject& newBlock, int nextLinkIndex);
    const std::vector<TrackBranch*>& PlaceBlock(OpenBranch& openBranch, TrackBranch& activeBranch,
                                                engine::SceneObject* prevBlock,
                                                engine::SceneObject& newBlock) {
        return PlaceBlock(openBranch, activeBranch, prevBlock, newBlock, 0);
    }
    /// A block id for the open end; −1 when the list holds no usable block.
    virtual int GetRandomBlockId(int openBranchIndex, int nextLinkIndex);
    /// A free instance of block `id`, made when every cached one is in use; null when
    /// the id has no prototype.
    EndlessBlock* GetFreeBlock(int id);
    /// Releases the branch's first block; true when that was its last.
    bool PopBlock(BlocksBranch* branch);
    void ClearUnlinkedBranches();
    /// Index in openBranches of the open end of `branch`; −1 when it has none.
    int FindOpenBranchIndex(const BlocksBranch* branch) const;
    /// Instances made so far.
    std::size_t InstanceCount() const;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    friend struct StreamingAccess;
    void Setup();
    bool setupDone_ = false;
    RoadPool pool_;
    std::vector<TrackBranch*> noBranches_;
    std::vector<std::list<int>::iterator> candidates_;
};

using BlocksBranch = EndlessTrackInternal::BlocksBranch;
using BlockNode = EndlessTrackInternal::BlockNode;
using OpenBranch = EndlessTrackInternal::OpenBranch;

/// The streaming steps both endless tracks share, written once for both.
struct StreamingAccess {
    /// Seeds the track's rng from the engine's generator.
    template <class Track>
    static void SeedFromEngine(Track& t);
    template <class Track>
    static void Frame(Track& t);
    /// Replaces the road with one empty root branch and places its first two blocks.
    template <class Track>
    static void StartRoad(Track& t);
    /// Hands every node and branch back to the pool (the instances are released apart).
    template <class Track>
    static void ReleaseRoad(Track& t);
    /// Makes the follower let go of this track's road (it is about to go away).
    template <class Track>
    static void ForgetFollower(Track& t);
    /// Room in the pools for as many placed blocks as there are instances.
    template <class Track>
    static void ReserveRoad(Track& t);
    template <class Track>
    static void FillNode(Track& t, BlockNode& node, EndlessBlock& block);
    template <class Track>
    static void PushBlock(Track& t, int openBranchIndex, int nextLinkIndex);
    template <class Track>
    static const std::vector<TrackBranch*>&
    PlaceBlock(Track& t, TrackBranch& activeBranch, engine::SceneObject* prevBlock,
               engine::SceneObject& newBlock, int nextLinkIndex);
    template <class Track>
    static int GetRandomBlockId(Track& t, int openBranchIndex, int nextLinkIndex);
    template <class Track>
    static bool PopBlock(Track& t, BlocksBranch* branch);
    template <class Track>
    static void ClearUnlinkedBranches(Track& t);
    template <class Track>
    static int FindOpenBranchIndex(const Track& t, const BlocksBranch* branch);
    /// Back to the pool: not used, exits without branches, told "OnPopFromTrack", inactive.
    static void ReleaseInstance(EndlessBlock& block);
    /// A new order of the list, sorted by one random byte per entry.
    static void Shuffle(engine::Random& rng, std::list<int>& list);
    /// An inactive, unused clone of `prototype` under `parent`, with the prototype's id.
    static EndlessBlock* CloneBlock(engine::SceneObject& parent, EndlessBlock& prototype);
};

} // namespace game
