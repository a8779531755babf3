#pragma once
// Inside the Bullet back end only (engine/physics/bullet_*): the ray tree of a static
// triangle mesh.

#include <LinearMath/btScalar.h>
#include <LinearMath/btVector3.h>

#include <vector>

namespace engine::detail {

// A bounding-volume tree over a static mesh's triangles for rays, which here cost a
// fraction of Bullet's own walk of its mesh tree.
class TriangleTree {
public:
    void Build(const std::vector<btScalar>& vertices, const std::vector<int>& indices);
    /// The nearest crossing closer than `best` of the ray o + t d (|d| = 1, mesh space);
    /// on a hit `best` becomes its distance and `normal` faces the ray's origin.
    bool Cast(const btVector3& o, const btVector3& d, float& best, btVector3& normal) const;

private:
    struct Node {
        float lo[3];
        float hi[3];
        int first; // leaf: into order_; inner: the right child (the left one follows)
        int count; // triangles in a leaf, 0 for an inner node
    };
    int BuildNode(int begin, int end, const std::vector<float>& centroids);
    void Corner(int triangle, int k, float out[3]) const;

    std::vector<Node> nodes_;
    std::vector<int> order_;
    // The corners of every triangle in leaf order, nine floats each, for the casts.
    std::vector<float> corners_;
    const btScalar* vertices_ = nullptr;
    const int* indices_ = nullptr;
};

} // namespace engine::detail
