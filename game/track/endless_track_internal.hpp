#pragma once
// The road both endless tracks stream (placed blocks, runs of blocks, open ends, the pool
// of block instances and the steps that lay and release them), and the single-list
// endless track used by scenes without ambience sets.

#include "engine/core/behaviour.hpp"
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

/// The road an endless track streams: the instances of its block prototypes, the road
/// laid from them ahead of the follower and released behind it, and the steps that lay
/// and release it. A track says which prototypes are in play and which instance starts a
/// branch (InPlay, TakeBlock); everything else is the same for every endless track.
class EndlessRoad : public engine::Behaviour {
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

    /// Which block of the road an instance is asked for.
    enum class Placing {
        /// The first block of a run, on the root branch.
        RunStart,
        /// The first block behind one exit of a fork.
        ForkExit,
        /// A block after the last one of a branch.
        Next,
    };

    // --- settings ---
    /// The follower on the player's car.
    engine::Ref<EndlessPlayer> controller;
    /// Candidates drawn from the front of the LRU list for each block choice.
    int randomSetSize = 5;
    /// Road kept ahead of the follower, in metres of track.
    float minDistance = 25.0f;
    /// How far past a block's furthest end the follower goes before it is released.
    float distForDeletion = 10.0f;
    float relaxDeltaTimeMin = 35.0f;
    float relaxDeltaTimeMax = 45.0f;
    float noRelaxAfterMeters = 2000.0f;

    // --- run time ---
    /// The block prototypes; the index is the block id.
    std::vector<engine::Ref<EndlessBlock>> blocks;
    /// Instances per block id.
    std::vector<std::vector<engine::Ref<EndlessBlock>>> blocksCache;
    /// Block ids, least recently used first; each id entered 2 × frequency + 1 times.
    std::list<int> blockIdsLRU;
    std::vector<BlocksBranch*> branches;
    std::vector<OpenBranch> openBranches;
    bool gameStarted = false;
    float nextRelaxTime = -1.0f;
    float relaxRailsLength = -1.0f;
    /// This track's own stream for block and layer choice, the shuffle and the relax
    /// timer, seeded from the engine's generator when the track is created: the engine's
    /// seed decides the road, and what other code draws during a run leaves it alone.
    engine::Random rng;

    /// The root branch the follower (re)starts on; null before a run.
    BlocksBranch* FirstBranch() const { return branches.empty() ? nullptr : branches[0]; }

    void PushBlock(int openBranchIndex, int nextLinkIndex);
    /// Places newBlock after prevBlock's exit `nextLinkIndex` (at the origin without a
    /// previous block), picks its layer and extends activeBranch; returns the track
    /// branches of a fork (empty unless the block forks).
    virtual const std::vector<TrackBranch*>&
    PlaceBlock(OpenBranch& openBranch, TrackBranch& activeBranch, engine::SceneObject* prevBlock,
               engine::SceneObject& newBlock, int nextLinkIndex);
    const std::vector<TrackBranch*>& PlaceBlock(OpenBranch& openBranch, TrackBranch& activeBranch,
                                                engine::SceneObject* prevBlock,
                                                engine::SceneObject& newBlock) {
        return PlaceBlock(openBranch, activeBranch, prevBlock, newBlock, 0);
    }
    /// A block id in play for the open end; −1 when there is none.
    virtual int GetRandomBlockId(int openBranchIndex, int nextLinkIndex);
    /// Releases the branch's first block; true when that was its last.
    bool PopBlock(BlocksBranch* branch);
    void ClearUnlinkedBranches();
    /// Index in openBranches of the open end of `branch`; −1 when it has none.
    int FindOpenBranchIndex(const BlocksBranch* branch) const;
    /// A new order of the list's ids, by one random byte each.
    void Shuffle(std::list<int>& list);
    /// Instances made so far.
    virtual std::size_t InstanceCount() const;

    static void Describe(engine::TypeBuilder& b);

protected:
    /// Seeds rng from the engine's generator.
    void OnCreate() override;
    /// While a run is on: releases behind the follower and lays ahead of it.
    void OnFrame() override;
    void OnDestroy() override;

    /// Whether block `id` may be laid now.
    virtual bool InPlay(int id) const;
    /// The instance to lay for block `id` at `placing`, marked used and active; null when
    /// there is none.
    virtual EndlessBlock* TakeBlock(int id, Placing placing) = 0;

    /// Numbers the prototypes, enters each id 2 × frequency + 1 times in blockIdsLRU and
    /// makes cacheSize + 1 instances of each, then shuffles the list.
    void FillCache();
    /// A free instance of block `id`, marked used and active, made (with a "New block #"
    /// line when `announceNew`) when every cached one is in use; null when the id has no
    /// prototype.
    EndlessBlock* FreeInstance(int id, bool announceNew);
    /// An inactive, unused clone of `prototype` under the track's object, with its id.
    EndlessBlock* CloneBlock(EndlessBlock& prototype);
    /// Starts a run's road: one empty root branch in place of the old road, then its first
    /// two blocks.
    void StartRun();
    /// Ends the run: the follower stops, every cached instance (the last id first) and the
    /// road go back to the pool, the relax markers to −1.
    void EndRun();
    /// Hands every node and branch back to the pool (the instances are released apart).
    void ReleaseRoad();
    /// Makes the follower let go of this track's road (it is about to go away).
    void ForgetFollower();
    /// Room in the pools for as many placed blocks as there are instances.
    void ReserveRoad();
    /// Back to the pool: not used, exits without branches, told "OnPopFromTrack", inactive.
    static void ReleaseInstance(EndlessBlock& block);

private:
    void FillNode(BlockNode& node, EndlessBlock& block);

    RoadPool pool_;
    std::vector<TrackBranch*> noBranches_;
    std::vector<std::list<int>::iterator> candidates_;
};

/// Streams one fixed list of road blocks ahead of the follower and releases them behind
/// it, with no ambience sets. Its road records (BlockNode, BlocksBranch, OpenBranch) are
/// the ones both endless tracks build and the follower walks.
class EndlessTrackInternal : public Singleton<EndlessTrackInternal, EndlessRoad> {
public:
    void OnStartGame();
    void OnGameover();

    /// A free instance of block `id`, made when every cached one is in use; null when
    /// the id has no prototype.
    EndlessBlock* GetFreeBlock(int id);

    static void Describe(engine::TypeBuilder& b);

protected:
    /// The pool is made before the first frame, so blocks set after creation count.
    void OnStart() override;
    EndlessBlock* TakeBlock(int id, Placing placing) override;

private:
    void Setup();
    bool setupDone_ = false;
};

using BlocksBranch = EndlessRoad::BlocksBranch;
using BlockNode = EndlessRoad::BlockNode;
using OpenBranch = EndlessRoad::OpenBranch;

} // namespace game
