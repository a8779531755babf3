#pragma once
// Tolerant comparisons of math values for tests, with readable failure messages.

#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"

#include <gtest/gtest.h>

namespace lanefire::test {

/// Passes when `ApproxEqual(actual, expected, eps)` holds for any math type with one.
template <class T>
::testing::AssertionResult Near(const T& actual, const T& expected, float eps = 1e-5f) {
    if (ApproxEqual(actual, expected, eps))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual << " is not within " << eps << " of " << expected;
}

/// Two quaternions are the same rotation when they send the three axes to the same
/// places; comparing images rather than components accepts q against -q.
inline ::testing::AssertionResult SameRotation(const engine::Quaternion& actual,
                                               const engine::Quaternion& expected,
                                               float eps = 1e-4f) {
    for (const engine::Vector3& axis :
         {engine::Vector3::Right(), engine::Vector3::Up(), engine::Vector3::Forward()})
        if (!ApproxEqual(actual * axis, expected * axis, eps))
            return ::testing::AssertionFailure()
                   << actual << " and " << expected << " send " << axis << " to " << actual * axis
                   << " and " << expected * axis;
    return ::testing::AssertionSuccess();
}

} // namespace lanefire::test
