#pragma once
// A fingerprint of a scene's state, for determinism tests: two runs that should be the
// same must give the same number, and any drift in a pose changes it.

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"

#include <cstddef>
#include <cstdint>

namespace lanefire::test {

/// FNV-1a over the bytes of every root object's pose and child count, in hierarchy order.
inline std::uint64_t SceneStateHash(const engine::Engine& e) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    const engine::Scene& scene = e.ActiveScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        const engine::Transform& t = scene.RootAt(i).GetTransform();
        const engine::Vector3 p = t.Position();
        const engine::Quaternion q = t.Rotation();
        const std::size_t children = t.ChildCount();
        mix(&p, sizeof p);
        mix(&q, sizeof q);
        mix(&children, sizeof children);
    }
    return h;
}

} // namespace lanefire::test
