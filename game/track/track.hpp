#pragma once
// A fixed, hand-built branching track: branch nodes measured into one track length.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "game/track/vector3_g.hpp"

#include <unordered_map>
#include <vector>

namespace engine {
class SceneObject;
}

namespace game {

class BranchNode;
class Mark;
class TrackBranch;

/// A track of BranchNodes (children of its object) with one or more start points. Build()
/// finds each start's segment, links the nodes and lays the branches end to end from the
/// first start's branch: parallel alternatives are stretched (LengthScale) to the longest
/// of them, so every way through has the same track length. The endless mode does not use
/// it.
class Track : public engine::Behaviour {
public:
    // --- set in the editor ---
    /// Start points of the track; each must lie on a segment.
    std::vector<engine::Ref<engine::SceneObject>> startTransforms;

    /// One per start point: its segment, its track position and its branch.
    std::vector<engine::Ref<Mark>> startTokens;
    std::vector<float> startOffsets;
    std::vector<TrackBranch*> rootBranches;
    float maxLength = 0.0f;
    std::unordered_map<const TrackBranch*, engine::Ref<BranchNode>> branchNodes;

    float Length() const { return maxLength; }
    /// The track position of start point `index`; 0 for an unknown index.
    float GetStartOffset(int index = 0) const;
    /// The branch of start point `index`; null for an unknown index.
    TrackBranch* GetRootBranch(int index = 0) const;
    /// The node owning `branch`, or null.
    BranchNode* GetNodeFromBranch(const TrackBranch* branch) const;

    /// The segment at `trackPos` metres from the first start point (wrapped once into the
    /// track's length) and its point at `trasversal`, searched from `firstBranch` through
    /// linked branches whose mask shares a bit with `mask`. Outside every branch: null with
    /// zero pos and tang.
    Mark* EvaluateAt(const TrackBranch* firstBranch, float trackPos, float trasversal, int mask,
                     Vector3G& pos, Vector3G& tang) const;

    /// Measures the track (see the class comment) and logs each start offset and the
    /// track's length. The spatial index must hold the segments (the start points are
    /// found through MarkManager).
    void Build();

    /// Enters a node under its branch (nodes do this themselves when created).
    void AddNode(BranchNode& node);

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;

private:
    // Reused by EvaluateAt so a warm lookup allocates nothing.
    mutable std::vector<const TrackBranch*> stack_;
    mutable std::vector<const TrackBranch*> seen_;
};

} // namespace game
