#pragma once
// A chain of road segments with a running length: one track position per point on it.

#include "engine/core/handle.hpp"
#include "game/track/vector3_g.hpp"

#include <vector>

namespace game {

class Mark;

/// Segments in driving order. A point on the branch has one track position: the branch's
/// startLength plus lenScale times the distance along its segments.
///
/// Segments added here point back at the branch (Mark::trackBranch), so a branch is kept at
/// one address while its segments are in use (pool it; do not move it).
class TrackBranch {
public:
    /// One segment on the branch and the branch's length before it.
    struct BranchToken {
        engine::Ref<Mark> token;
        float startLength = 0.0f;

        friend bool operator<(const BranchToken& a, const BranchToken& b) {
            return a.startLength < b.startLength;
        }
    };

    /// Track position of the branch start.
    float startLength = 0.0f;
    /// Branch selection bits.
    int mask = -1;
    /// Scale from the branch's own length to track length, and its inverse.
    float lenScale = 1.0f;
    float invLenScale = 1.0f;
    /// Sum of the lengths of the segments.
    float length = 0.0f;
    std::vector<BranchToken> branchTokens;

    float Length() const { return length; }
    float LengthScale() const { return lenScale; }
    /// Sets lenScale and its inverse; a zero scale is refused with an error line.
    void SetLengthScale(float value);
    int Count() const { return static_cast<int>(branchTokens.size()); }
    /// The segment at `index` (null when out of range or destroyed).
    Mark* operator[](int index) const;

    /// Appends a segment: it records this branch and its index, and the length grows by
    /// its Length().
    void AddToken(Mark& token);
    /// Empties the branch (the segments keep pointing at it) and sets the length to 0.
    void Clear();

    /// Track position of a point of `token` (a segment of this branch, found by its
    /// trackBranchIndex) at `longitudinal`. A segment not on this branch logs an error and
    /// gives startLength.
    float GetTrackPosition(const Mark& token, float longitudinal) const;
    /// The segment at track position `offset` and its point at `trasversal`. Past the end
    /// it is the last segment at longitudinal 1, before the start the first at 0. An empty
    /// branch gives null with zero pos and tang.
    Mark* EvaluateAt(float offset, float trasversal, Vector3G& pos, Vector3G& tang) const;

    friend bool operator<(const TrackBranch& a, const TrackBranch& b) {
        return a.startLength < b.startLength;
    }
};

} // namespace game
