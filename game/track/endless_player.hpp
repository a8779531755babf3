#pragma once
// The track follower on the player's car.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "game/core/track_follower.hpp"
#include "game/track/endless_track_internal.hpp"
#include "game/track/matrix4x4_g.hpp"
#include "game/track/vector3_g.hpp"

namespace game {

class Mark;

/// Locates the player's car on the streamed road after every frame's movement: the
/// segment under it, its coordinates there, its track position and the distance driven in
/// this run. The endless track reads these to add and remove blocks and to pick how hard
/// the next ones are.
///
/// It walks forward only: from segment to segment along the active branch, into the next
/// block when the car reaches that block's first segment, and at the end of a forking
/// block onto the branch of the first exit SelectBranch accepts. A car behind its segment
/// gets a negative longitudinal value on it. When the road ahead is not there (the car has
/// outrun the streaming, or a block or segment was destroyed) the walk waits on the last
/// segment it knows and tries again the next frame.
///
/// Messages, none needing a receiver: "OnStartRunning", "OnBlockChanged",
/// "OnBranchChanged" and "OnEndRunning" to its own object; "OnStartRunning",
/// "OnBlockChanged" and "OnEndRunning" to the main camera's object.
class EndlessPlayer : public engine::Behaviour, public TrackFollower {
public:
    /// The car's coordinates on the current segment.
    float tokenLongitudinal = 0.0f;
    float tokenTrasversal = 0.0f;
    /// Index of the current segment in the active branch's track branch.
    int lastTokenIndex = 0;
    /// The current segment; empty until the first frame of a run.
    engine::Ref<Mark> lastToken;
    float trackPos = 0.0f;
    /// The point of the current segment at the car's coordinates, and the road direction.
    Vector3G tokenPos;
    Vector3G tokenTan;
    BlocksBranch* activeBranch = nullptr;
    BlockNode* activeBlock = nullptr;
    /// Cleared at the start and the end of a run; the walk does not keep a block behind.
    BlockNode* prevBlock = nullptr;
    /// The active block's local-to-world matrix.
    Matrix4x4G blockWorld = Matrix4x4G::identity;
    /// The car is out: the distance stops counting, the following goes on.
    bool died = false;
    /// Track position at which the counted distance starts.
    float startTrackPos = 0.0f;
    /// Distance counted in this run, m (negative while the car is behind the start).
    float sessionMeters = 0.0f;

    float StartTrackPos() const { return startTrackPos; }
    /// trackPos − startTrackPos, never below 0.
    float Meters() const;
    float SessionMeters() const { return sessionMeters; }
    float TrackPos() const { return trackPos; }
    const Vector3G& TokenTangent() const { return tokenTan; }
    float TokenTrasversal() const { return tokenTrasversal; }
    float TokenLongitudinal() const { return tokenLongitudinal; }
    const Matrix4x4G& BlockWorld() const { return blockWorld; }
    BlocksBranch* ActiveBranch() const { return activeBranch; }
    BlockNode* ActiveBlock() const { return activeBlock; }
    bool IsDied() const { return died; }
    int LastTokenIndex() const { return lastTokenIndex; }
    /// The walk has found the segment under the car (and it still exists).
    bool HasCurrentToken() const override { return lastToken.Get() != nullptr; }

    /// Starts following at the head of `firstBranch`: activates the car, tells it and the
    /// camera, and resets the run's distance. Called by the track at the start of a run and
    /// by the race session after a car change. A null branch (no road placed yet) leaves
    /// the follower idle.
    virtual void StartRunning(BlocksBranch* firstBranch);
    /// The difficulty for block and layer choice: one step every 20 m driven, halves
    /// rounded to even, at most 100 (no lower bound).
    virtual int GetDifficultyValue() const;
    /// Whether to leave a fork through exit link `linkIndex` (1 for the first exit) of
    /// `block`. Always true: the first exit is taken.
    virtual bool SelectBranch(BlockNode* block, int linkIndex);
    /// Stops following: tells the car and the camera, clears the run's values and
    /// deactivates the car.
    void EndRunning();

    /// Message "OnTutorialEnd": the distance counts from here.
    void OnTutorialEnd() { startTrackPos = trackPos; }
    /// Message "OnDie".
    void OnDie() { died = true; }

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnAfterFrame() override;

private:
    /// Walks forward from the current segment to the one under `p`.
    void Walk(const Vector3G& p);
    /// Moves onto the branch of the first usable exit of the active block; false when
    /// there is none (the walk then waits for the road).
    bool TakeFork(const Vector3G& p);
    /// The block the car enters next: the active block's successor, or, right after a
    /// fork, the head of the new branch.
    BlockNode* NextBlock() const;
    /// Enters the next block when `token` is its first segment.
    void EnterBlockAt(const Mark& token);
    void SetActiveBlock(BlockNode* node);
    void SendToCamera(engine::MessageId message) const;

    /// The active block is the fork block the active branch leaves from (not one of its
    /// own blocks) until the car reaches the branch's head.
    bool onForkBlock_ = false;
};

} // namespace game
