// The ray tree of a static triangle mesh: a bounding-volume tree over its triangles,
// built once per shape, walked nearer child first.

#include "engine/physics/bullet_triangle_tree.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::detail {

// Finds the nearest triangle a ray hits without testing them all. Build orders the triangle
// numbers through BuildNode, which halves each range at the median centroid, and then copies the
// corners in that final order. Cast reads just the nodes and those copies, while Corner reads the
// caller's arrays, which therefore must stay put during Build. Before a build, or after one with
// no triangles, Cast reports no hit.
void TriangleTree::Corner(int triangle, int k, float out[3]) const {
    const btScalar* v = vertices_ + 3 * indices_[3 * triangle + k];
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}

void TriangleTree::Build(const std::vector<btScalar>& vertices, const std::vector<int>& indices) {
    vertices_ = vertices.data();
    indices_ = indices.data();
    const int count = static_cast<int>(indices.size() / 3);
    order_.resize(static_cast<std::size_t>(count));
    std::vector<float> centroids(static_cast<std::size_t>(count) * 3);
    for (int t = 0; t < count; ++t) {
        order_[static_cast<std::size_t>(t)] = t;
        for (int k = 0; k < 3; ++k) {
            float c[3];
            Corner(t, k, c);
            for (int a = 0; a < 3; ++a)
                centroids[static_cast<std::size_t>(3 * t + a)] += c[a] / 3.0f;
        }
    }
    nodes_.clear();
    // Just a starting size: ten triangles make seven nodes where six were reserved. The vector may
    // grow during the recursion, so BuildNode addresses nodes by index and holds no reference.
    nodes_.reserve(static_cast<std::size_t>(count) / 2 + 1);
    if (count > 0)
        BuildNode(0, count, centroids);
    corners_.resize(static_cast<std::size_t>(count) * 9);
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            Corner(order_[static_cast<std::size_t>(i)], k,
                   &corners_[static_cast<std::size_t>(9 * i + 3 * k)]);
}

// Appends the node for order_[begin, end), then its subtrees, left before right, and returns its
// index. Reordering stays inside the range, so finished neighbours are not disturbed.
int TriangleTree::BuildNode(int begin, int end, const std::vector<float>& centroids) {
    const int index = static_cast<int>(nodes_.size());
    // The box starts inside out, so the first corner sets both ends. The node is entered as a leaf
    // and turned into an inner one below if it is split.
    nodes_.push_back({{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}, begin, end - begin});
    float clo[3] = {1e30f, 1e30f, 1e30f}, chi[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = begin; i < end; ++i) {
        const int t = order_[static_cast<std::size_t>(i)];
        for (int k = 0; k < 3; ++k) {
            float c[3];
            Corner(t, k, c);
            for (int a = 0; a < 3; ++a) {
                nodes_[static_cast<std::size_t>(index)].lo[a] =
                    std::min(nodes_[static_cast<std::size_t>(index)].lo[a], c[a]);
                nodes_[static_cast<std::size_t>(index)].hi[a] =
                    std::max(nodes_[static_cast<std::size_t>(index)].hi[a], c[a]);
            }
        }
        for (int a = 0; a < 3; ++a) {
            clo[a] = std::min(clo[a], centroids[static_cast<std::size_t>(3 * t + a)]);
            chi[a] = std::max(chi[a], centroids[static_cast<std::size_t>(3 * t + a)]);
        }
    }
    if (end - begin <= 4)
        return index;
    // The split runs along the axis on which the centroids, not the corners, spread widest.
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (chi[a] - clo[a] > chi[axis] - clo[axis])
            axis = a;
    // Splitting by count leaves both halves filled even when all centroids coincide, so the
    // recursion ends: five triangles become two and three.
    const int mid = (begin + end) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end,
                     [&](int x, int y) {
                         return centroids[static_cast<std::size_t>(3 * x + axis)] <
                                centroids[static_cast<std::size_t>(3 * y + axis)];
                     });
    // The left child is the next node appended and so lands at index + 1; only the right child's
    // index has to be stored.
    nodes_[static_cast<std::size_t>(index)].count = 0;
    BuildNode(begin, mid, centroids);
    const int right = BuildNode(mid, end, centroids);
    nodes_[static_cast<std::size_t>(index)].first = right;
    return index;
}

bool TriangleTree::Cast(const btVector3& o, const btVector3& d, float& best,
                        btVector3& normal) const {
    if (nodes_.empty())
        return false;
    float inv[3];
    // A large finite number stands in for 1 / 0: a ray starting exactly on a box plane gives 0 *
    // 1e30 = 0, where infinity would give NaN.
    for (int a = 0; a < 3; ++a)
        inv[a] = d[a] != 0.0f ? 1.0f / d[a] : 1e30f;
    bool found = false;
    // One entry is popped and two are pushed per level, so the stack grows by one each time.
    // Halving keeps the tree of an int-sized count to about 30 levels, well within 64.
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes_[static_cast<std::size_t>(stack[--top])];
        // Starting from the current best also discards boxes that were pushed before a closer hit
        // was found.
        float tmin = 0.0f, tmax = best;
        for (int a = 0; a < 3 && tmin <= tmax; ++a) {
            float t0 = (n.lo[a] - o[a]) * inv[a];
            float t1 = (n.hi[a] - o[a]) * inv[a];
            if (t0 > t1)
                std::swap(t0, t1);
            tmin = std::max(tmin, t0);
            tmax = std::min(tmax, t1);
        }
        if (tmin > tmax)
            continue;
        if (n.count == 0) {
            // Nearer child on top of the stack: its hits shorten the ray for the other.
            const int self = static_cast<int>(&n - nodes_.data());
            int nearChild = self + 1, farChild = n.first;
            const Node& l = nodes_[static_cast<std::size_t>(nearChild)];
            const Node& r = nodes_[static_cast<std::size_t>(farChild)];
            float dl = 0.0f, dr = 0.0f;
            for (int a = 0; a < 3; ++a) {
                // Twice the box centre's distance along the ray; the factor is the same on both
                // sides and does not affect the comparison. Along one axis from 0, a box from 2 to
                // 4 gives 6 and one from 5 to 7 gives 12.
                dl += (l.lo[a] + l.hi[a] - 2.0f * o[a]) * d[a];
                dr += (r.lo[a] + r.hi[a] - 2.0f * o[a]) * d[a];
            }
            if (dr < dl)
                std::swap(nearChild, farChild);
            if (top + 2 <= 64) {
                stack[top++] = farChild;
                stack[top++] = nearChild;
            }
            continue;
        }
        for (int i = n.first; i < n.first + n.count; ++i) {
            // Moller-Trumbore, both faces.
            const float* a = &corners_[static_cast<std::size_t>(9 * i)];
            const float* b = a + 3;
            const float* c = a + 6;
            const btVector3 va(a[0], a[1], a[2]);
            const btVector3 e1 = btVector3(b[0], b[1], b[2]) - va;
            const btVector3 e2 = btVector3(c[0], c[1], c[2]) - va;
            const btVector3 p = d.cross(e2);
            const float det = e1.dot(p);
            // Near zero the ray runs parallel to the triangle or the triangle has no area, and the
            // division below would blow up.
            if (std::fabs(det) < 1e-12f)
                continue;
            const float invDet = 1.0f / det;
            const btVector3 sv = o - va;
            const float u = sv.dot(p) * invDet;
            if (u < 0.0f || u > 1.0f)
                continue;
            const btVector3 q = sv.cross(e1);
            const float v = d.dot(q) * invDet;
            if (v < 0.0f || u + v > 1.0f)
                continue;
            const float dist = e2.dot(q) * invDet;
            // Hits at or behind the origin do not count, and of two at equal distance the first
            // one found stays.
            if (dist <= 0.0f || dist >= best)
                continue;
            best = dist;
            normal = e1.cross(e2).normalized();
            // The cross product follows the winding, so it is turned when it points along the ray.
            if (normal.dot(d) > 0.0f)
                normal = -normal;
            found = true;
        }
    }
    return found;
}

} // namespace engine::detail
