#pragma once
// A road segment (a "token"): a straight piece or a circular arc with its own coordinates.

#include "engine/core/asset.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "game/track/bounds_g.hpp"
#include "game/track/matrix4x4_g.hpp"
#include "game/track/vector3_g.hpp"

#include <vector>

namespace engine {
class Mesh;
}

namespace game {

class TrackBranch;

/// The shape of a segment.
enum class MarkType { Rect = 0, Curve = 1 };

/// One piece of road, placed by its object: origin at the start on the centre line, +z
/// along the road at the start, +x to the right, +y up.
///
/// Every segment has its own coordinates: longitudinal runs from 0 at the start to 1 at the
/// end, trasversal from -1 at the left edge to +1 at the right edge. Segments link to their
/// successors and predecessors (nextLinks, prevLinks) and so form a directed graph; a
/// TrackBranch chains some of them with a running length.
///
/// The world matrices are taken when the segment is created and again on "OnMove" (the
/// endless track sends it after moving a block); a segment moved any other way keeps stale
/// matrices until RefreshMatrices() is called.
class Mark : public engine::Behaviour {
public:
    /// The id the next segment takes; ids are unique for the life of the program.
    static inline int uniqueIdCounter = 0;

    Mark()
        : uniqueId(uniqueIdCounter++) {}

    int uniqueId;
    /// The object's local-to-world matrix and its affine inverse.
    Matrix4x4G matWorld = Matrix4x4G::identity;
    Matrix4x4G matInvWorld = Matrix4x4G::identity;
    /// The branch the segment was last added to (not cleared when that branch is emptied
    /// or discarded) and its place on it; null and -1 while on none.
    game::TrackBranch* trackBranch = nullptr;
    int trackBranchIndex = -1;

    // --- set in the editor ---
    /// Scene files call it "markType" ("type" names the component class there).
    MarkType type = MarkType::Rect;
    /// A straight segment's length, or the radius of a curve's centre line, m.
    float lengthOrRadius = 10.0f;
    /// Full road width, m.
    float width = 10.0f;
    /// How far a curve turns, degrees (curves only).
    float arcAngle = 90.0f;
    /// +1 for a curve turning left (its centre on the left), -1 for one turning right.
    float curveDir = 1.0f;
    std::vector<engine::Ref<Mark>> prevLinks;
    std::vector<engine::Ref<Mark>> nextLinks;

    int UniqueId() const { return uniqueId; }
    game::TrackBranch* TrackBranch() const { return trackBranch; }
    int TrackBranchIndex() const { return trackBranchIndex; }
    bool IsTrackToken() const { return trackBranchIndex != -1; }

    /// Length of the centre line, m: a straight's length, a curve's arc length; 0 for
    /// another type.
    float Length() const;
    /// Sets the centre-line length: a straight's length, or a curve's angle at its radius.
    void SetLength(float value);
    /// The arc centre in world space (also defined, but meaningless, for a straight).
    Vector3G Center() const;

    /// Records the branch the segment is on and its index there.
    void LinkToTrack(game::TrackBranch* branch, int index);

    /// The world point and road direction at segment coordinates (not clamped). A type
    /// other than Rect and Curve gives zeros.
    void TokenToWorld(float longitudinal, float trasversal, Vector3G& pos, Vector3G& tang) const;
    /// Segment coordinates of a world point (not clamped): a point behind the start has a
    /// negative longitudinal value, one left of the road a trasversal value below -1. A
    /// type other than Rect and Curve, or a segment of zero length, width or angle, gives
    /// zeros on the degenerate axis.
    void WorldToToken(const Vector3G& worldPos, float& longitudinal, float& trasversal) const;
    /// The segment's box in the ground plane (y = 0), spanning both edges from end to end.
    BoundsG ComputeBounds() const;

    /// Takes the object's current matrices.
    void RefreshMatrices();

    /// Message "OnInit" (from the spatial index): the object's LevelObject, if any, takes
    /// ComputeBounds() as its box.
    void OnInit();
    /// Message "OnMove" (from the endless track after moving the block): refreshes the
    /// matrices.
    void OnMove();

    // --- authoring tools (run from code or a generator, not during play) ---

    /// Writes the road surface of this segment into `mesh` (a new mesh when null) and
    /// returns it. Vertices are the left and right edge points at longitudinal
    /// i / numSegments, i = 0 .. numSegments, left before right, in WORLD space, so put
    /// the mesh on an object at the world origin (or author the block at the origin);
    /// quad i is the triangles (2i, 2i+3, 2i+1) and (2i+3, 2i, 2i+2), facing up. With
    /// `append` the strip goes after the mesh's vertices and triangles (one sub-mesh);
    /// otherwise it replaces them. Normals and bounds are recomputed. The matrices are
    /// refreshed first, so the segment may have been moved by hand. numSegments <= 0
    /// logs an error and leaves the mesh as it was.
    engine::AssetRef<engine::Mesh>
    CreateMesh(int numSegments, engine::AssetRef<engine::Mesh> mesh = nullptr, bool append = false);
    /// Replaces the segment's box-collider children with numSegments slices of road, each
    /// three children with a BoxCollider: "Ground" (a slab `depth` thick under the road,
    /// as wide as the edges at trasversal +-(1 + trasversalOffset) are apart), "WallLeft"
    /// and "WallRight" (`depth` thick, `wallsHeight` high, standing on those edges just
    /// outside them). Every child object carrying a BoxCollider is destroyed first. The
    /// segment's object must be in a live scene and at unit scale (collider sizes are in
    /// the children's own space); the matrices are refreshed first. Nothing happens when
    /// numSegments <= 0.
    void CreateBoxColliders(int numSegments, float trasversalOffset, float wallsHeight,
                            float depth);

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
};

} // namespace game

template <>
struct engine::EnumNames<game::MarkType> {
    static constexpr engine::EnumName<game::MarkType> kNames[] = {{"Rect", game::MarkType::Rect},
                                                                  {"Curve", game::MarkType::Curve}};
};
