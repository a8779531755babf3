#pragma once
// Road blocks of the endless track: the block on the root of each piece of road, its
// entry and exit links, and the objects shown only for some difficulty layers.

#include "engine/core/behaviour.hpp"
#include "engine/core/value_codec.hpp"
#include "game/track/endless_track_internal.hpp"

#include <memory>
#include <string>
#include <vector>

namespace game {

class EndlessBlockLink;
class Mark;
class TrackBranch;

/// Hands out the track branches for the roads leaving a fork, and takes them back. The
/// track keeps one so that forks stop allocating once enough branches have gone round.
class TrackBranchPool {
public:
    TrackBranchPool();
    ~TrackBranchPool();
    TrackBranchPool(const TrackBranchPool&) = delete;
    TrackBranchPool& operator=(const TrackBranchPool&) = delete;

    /// An empty branch (no segments, start length 0, default mask and scale).
    TrackBranch* Acquire();
    void Release(TrackBranch* branch);
    /// Makes branches until `count` exist.
    void Reserve(std::size_t count);
    static constexpr std::size_t kTokensPerBranch = 256;
    /// Branches made so far, free or handed out.
    std::size_t Made() const { return all_.size(); }

private:
    std::vector<std::unique_ptr<TrackBranch>> all_;
    std::vector<TrackBranch*> free_;
};

/// A ready-made piece of road and scenery. It knows its first segment, its entry and exit
/// links, how often the track should pick it and how many instances to keep, and the
/// difficulty layers that choose which of its objects are shown.
class EndlessBlock : public engine::Behaviour {
public:
    enum class Frequency { Lowest = 0, Low = 1, Medium = 2, High = 3, Highest = 4 };
    enum class CacheSize { Small = 0, Medium = 1, Big = 2 };

    /// A difficulty layer. A layer whose name contains "Relax" serves the relax stretches.
    struct Layer {
        std::string name = "Layer";
        /// Authoring weight; the track does not use it.
        float perc = 0.0f;
        int diffMin = 1;
        int diffMax = 100;

        bool IsRelax() const;
        static void Describe(engine::TypeBuilder& b);
    };

    // --- set in the editor ---
    /// links[0] is the entry, links[1] … the exits; three or more links make a fork.
    std::vector<engine::Ref<EndlessBlockLink>> links;
    engine::Ref<Mark> firstToken;
    Frequency frequency = Frequency::Medium;
    CacheSize cacheSize = CacheSize::Small;
    bool excludeFromRelax = false;
    std::vector<Layer> layers;

    // --- run time ---
    /// On the road or reserved for it.
    bool used = false;
    /// The prototype's index in the track's block list, copied to every instance.
    int id = -1;
    bool toDelete = false;
    /// Index into layers of the layer the track chose; −1 for none.
    int activeLayer = -1;
    /// One per exit: the track position where the road leaves through it.
    std::vector<float> endTrackPositions;
    /// Where new fork branches come from; without one the block keeps its own.
    TrackBranchPool* branchPool = nullptr;

    const std::vector<Layer>& Layers() const { return layers; }

    /// Appends the block's segments to startBranch from firstToken on. At a fork the
    /// branch ends and one new branch per road leaving it starts (nested forks add theirs
    /// depth first); those new branches are returned, in successor order. Sets the end
    /// positions. The returned list is valid until the next call.
    virtual const std::vector<TrackBranch*>& AddToBranch(TrackBranch& startBranch);

    /// The end position of exit `nextLinkIndex`; 0 for an exit the block does not have.
    float GetEndTrackPosition(int nextLinkIndex) const;
    /// The furthest end position, at least 0.
    float GetMaxEndTrackPosition() const;
    /// The lowest diffMin over the layers (0 without layers).
    int GetDifficultyMin() const;
    /// The highest diffMax over the layers (100 without layers).
    int GetDifficultyMax() const;
    /// Whether layer `index` admits `difficulty` (false for an index it does not have).
    bool IsDifficultyInRange(int index, int difficulty) const;
    /// Whether some layer that is not a relax layer admits `difficulty`.
    bool IsDifficultyInRange(int difficulty) const;

    /// Placed by the track: no longer marked for removal.
    void OnMove();
    /// Shows the scenery child for the player's "DayMode" setting (1 day, 0 or unset
    /// night, 2 snow; other values leave the children alone). A block with fewer than
    /// seven children has no variants and is left alone.
    void ApplySceneryVariant();

    static constexpr int kFirstSceneryChild = 4;
    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    void FillBranch(Mark* token, TrackBranch& branch, int depth);
    TrackBranch* AcquireBranch();
    std::vector<TrackBranch*> newBranches_;
    std::unique_ptr<TrackBranchPool> ownBranches_;
    std::vector<bool> exitTaken_;
    bool warnedNoScenery_ = false;
};

/// The entry or one exit of a block, on a child node where the road enters or leaves.
class EndlessBlockLink : public engine::Behaviour {
public:
    /// Blocks that may not follow through this exit.
    std::vector<engine::Ref<EndlessBlock>> blackList;
    /// When not empty, the only blocks that may follow (the black list is then ignored).
    std::vector<engine::Ref<EndlessBlock>> whiteList;
    /// The first segment of the road behind this exit inside the block.
    engine::Ref<Mark> firstBranchToken;
    /// The branch of blocks that continues through this exit (run time).
    BlocksBranch* branch = nullptr;

    /// Removed from the road: the exit forgets its branch.
    void OnPopFromTrack() { branch = nullptr; }

    static void Describe(engine::TypeBuilder& b);
};

/// An object of a block (on a direct child of the block's node) shown only for some
/// layers: bit i of layersMask shows it when layer i is the block's active layer.
class EndlessObject : public engine::Behaviour {
public:
    int layersMask = 0;

    /// Placed by the track: shows or hides the object's renderers and colliders (its own
    /// and every one below it) for the block's active layer.
    void OnMove();
    /// Whether the object shows for its block's active layer.
    bool VisibleForBlock() const;

    static void Describe(engine::TypeBuilder& b);
};

} // namespace game

template <>
struct engine::EnumNames<game::EndlessBlock::Frequency> {
    static constexpr engine::EnumName<game::EndlessBlock::Frequency> kNames[] = {
        {"Lowest", game::EndlessBlock::Frequency::Lowest},
        {"Low", game::EndlessBlock::Frequency::Low},
        {"Medium", game::EndlessBlock::Frequency::Medium},
        {"High", game::EndlessBlock::Frequency::High},
        {"Highest", game::EndlessBlock::Frequency::Highest}};
};

template <>
struct engine::EnumNames<game::EndlessBlock::CacheSize> {
    static constexpr engine::EnumName<game::EndlessBlock::CacheSize> kNames[] = {
        {"Small", game::EndlessBlock::CacheSize::Small},
        {"Medium", game::EndlessBlock::CacheSize::Medium},
        {"Big", game::EndlessBlock::CacheSize::Big}};
};
