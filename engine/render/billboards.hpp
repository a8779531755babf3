#pragma once
// Camera-facing quads drawn this frame. Effects (particle systems, sparks, glows) add
// theirs after their frame step; the renderer draws the whole list in its transparent
// pass and empties it at the end of the frame. The list keeps its capacity, so a
// steady stream of effects adds no allocation per frame.

#include "engine/core/asset.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector3.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Texture;

/// One quad facing the camera.
struct Billboard {
    Vector3 position;      ///< centre, world space, metres
    float size = 1.0f;     ///< edge length, metres
    float rotation = 0.0f; ///< about the view axis, degrees
    Color color = Color::White();
};

/// How a group of billboards blends with what is behind it.
enum class BillboardBlend : std::uint8_t { Alpha, Additive };

/// Billboards sharing a texture and a blend mode, in the order they were added.
struct BillboardBatch {
    AssetRef<Texture> texture; ///< null: a soft round dot
    BillboardBlend blend = BillboardBlend::Alpha;
    std::size_t first = 0; ///< index of the batch's first billboard in Billboards()
    std::size_t count = 0;
};

/// The frame's billboards, grouped into batches. An engine service (the renderer makes
/// one and registers it; headless runs have one too, so effects never need to check).
class BillboardList {
public:
    /// Starts a batch; the billboards added until the next Begin belong to it.
    void Begin(AssetRef<Texture> texture, BillboardBlend blend) {
        if (!batches_.empty() && batches_.back().count == 0) {
            batches_.back().texture = std::move(texture);
            batches_.back().blend = blend;
            return;
        }
        batches_.push_back({std::move(texture), blend, billboards_.size(), 0});
    }
    /// Adds one billboard to the current batch (a default batch when none was begun).
    void Add(const Billboard& billboard) {
        if (batches_.empty())
            batches_.push_back({nullptr, BillboardBlend::Alpha, billboards_.size(), 0});
        billboards_.push_back(billboard);
        ++batches_.back().count;
    }
    std::span<const Billboard> Billboards() const { return billboards_; }
    std::span<const BillboardBatch> Batches() const { return batches_; }
    /// Empties the list, keeping its capacity.
    void Clear() {
        billboards_.clear();
        batches_.clear();
    }

private:
    std::vector<Billboard> billboards_;
    std::vector<BillboardBatch> batches_;
};

} // namespace engine
