#pragma once
// Finds the road segment under a world point by walking the segment graph.

#include "engine/core/handle.hpp"
#include "game/core/singleton.hpp"
#include "game/track/math_c.hpp"
#include "game/track/vector3_g.hpp"

#include <deque>
#include <vector>

namespace game {

class LevelObject;
class Mark;
class TrackBranch;

/// The scene's segment finder. A search starts at a given segment, at the first segment of a
/// given branch, or at a segment the spatial index (LevelManager, category "tokens") finds
/// near the point (any segment at all when none lies under it), and walks the segment graph
/// breadth first, next links before previous links, each segment once.
///
/// A search allocates its results and may visit the whole connected graph: it is meant for
/// set-up, not for every frame (known segments convert points with Mark::WorldToToken).
class MarkManager : public Singleton<MarkManager> {
public:
    /// One segment found under a point: the point's segment coordinates and the road
    /// point and direction there.
    struct TokenHit {
        engine::Ref<Mark> token;
        Vector3G position;
        Vector3G tangent;
        float longitudinal = 0.0f;
        float trasversal = 0.0f;
    };

    /// How far beyond a segment's coordinate range a point still lies on it.
    float longitudinalExt = MathC::Epsilon;
    float trasversalExt = MathC::Epsilon;
    /// The active segments of the running scenes when the manager was created.
    std::vector<engine::Ref<Mark>> tokens;

    const std::vector<engine::Ref<Mark>>& Tokens() const { return tokens; }

    /// The first segment under `worldPos` (searched from `startToken`, else from the first
    /// segment of `trackBranch`, else from the spatial index), restricted to `trackBranch`
    /// when one is given. True with `hitInfo` set on a hit; false with `hitInfo` empty
    /// (no token) otherwise.
    bool GetToken(const Vector3G& worldPos, TokenHit& hitInfo);
    bool GetToken(const Vector3G& worldPos, Mark* startToken, TokenHit& hitInfo);
    bool GetToken(const Vector3G& worldPos, Mark* startToken, const TrackBranch* trackBranch,
                  TokenHit& hitInfo);

    /// Every segment under `worldPos`, in visiting order.
    std::vector<TokenHit> GetTokens(const Vector3G& worldPos);
    std::vector<TokenHit> GetTokens(const Vector3G& worldPos, Mark* startToken);
    /// The search itself: with `exitAtFirstHit` it stops at the first hit; a segment on a
    /// branch counts only when its branch's mask shares a bit with `branchMask`, and only
    /// segments of `trackBranch` count when one is given. Empty when there is no first
    /// segment.
    std::vector<TokenHit> GetTokens(const Vector3G& worldPos, Mark* startToken,
                                    const TrackBranch* trackBranch, bool exitAtFirstHit,
                                    int branchMask);

protected:
    void OnCreate() override;

private:
    Mark* FindFirstToken(const Vector3G& worldPos);

    // Reused between searches so a warm search allocates only its results.
    std::deque<Mark*> queue_;
    std::vector<int> visited_;
    std::vector<LevelObject*> found_;
};

} // namespace game
