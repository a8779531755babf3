#pragma once
// One branch of a hand-built track, assembled from a run of linked segments.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "game/track/track_branch.hpp"

#include <vector>

namespace game {

class Mark;
class Track;

/// A branch of a fixed track, on a child object of the Track's object. When created it
/// fills its branch with the segments from startToken along each segment's first next link
/// up to endToken (the branch keeps the node's mask); Initialize() then links the node to
/// the nodes of the branches its first segment comes from and its last segment leads to.
///
/// Built in code, the node's fields must be set before its creation step: add it to an
/// inactive object, set the fields, then activate the object.
class BranchNode : public engine::Behaviour {
public:
    // --- set in the editor ---
    int mask = -1;
    engine::Ref<Mark> startToken;
    engine::Ref<Mark> endToken;

    engine::Ref<Track> track;
    /// True when the branch ends in a dead end (its last segment leads nowhere).
    bool noThrough = false;
    /// True when the branch closes on itself.
    bool loop = false;
    std::vector<engine::Ref<BranchNode>> prevLinks;
    std::vector<engine::Ref<BranchNode>> nextLinks;

    TrackBranch* Branch() { return &branch_; }
    const TrackBranch* Branch() const { return &branch_; }
    bool NoThrough() const { return noThrough; }
    bool Loop() const { return loop; }
    const std::vector<engine::Ref<BranchNode>>& PrevLinks() const { return prevLinks; }
    const std::vector<engine::Ref<BranchNode>>& NextLinks() const { return nextLinks; }

    /// Links this node to its neighbours: prevLinks are the nodes of the branches of the
    /// first segment's previous segments, nextLinks those of the last segment's next
    /// segments, in link order (segments on no node of the track are left out).
    void Initialize();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;

private:
    TrackBranch branch_;
};

} // namespace game
