#pragma once
// Road segments for the segment, branch, token-search and fixed-track tests.

#include "engine/core/engine.hpp"
#include "engine/math/quaternion.hpp"
#include "game/track/level_manager.hpp"
#include "game/track/level_object.hpp"
#include "game/track/mark.hpp"
#include "game/track/vector3_g.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lanefire::test {

/// Passes when every component of `actual` is within `eps` of `expected`.
inline ::testing::AssertionResult NearG(const game::Vector3G& actual,
                                        const game::Vector3G& expected, float eps = 1e-4f) {
    if (std::fabs(actual.x - expected.x) <= eps && std::fabs(actual.y - expected.y) <= eps &&
        std::fabs(actual.z - expected.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.ToString() << " is not within " << eps << " of " << expected.ToString();
}

/// The shape of one test segment.
struct SegmentShape {
    game::MarkType type = game::MarkType::Rect;
    float lengthOrRadius = 10.0f;
    float width = 8.0f;
    float arcAngle = 90.0f;
    float curveDir = 1.0f;
};

/// A straight of `length` and `width`.
inline SegmentShape Straight(float length, float width = 8.0f) {
    return {game::MarkType::Rect, length, width, 0.0f, 1.0f};
}
/// A curve of `radius` turning `angle` degrees, left for dir +1, right for -1.
inline SegmentShape Curve(float radius, float angle, float dir, float width = 8.0f) {
    return {game::MarkType::Curve, radius, width, angle, dir};
}

/// The engine fixture with helpers that place segments.
class SegmentTest : public EngineTest {
protected:
    /// A segment on a new object at `position`, turned `yaw` degrees about up (positive
    /// turns +z towards +x). Its matrices are taken at creation, after the pose is set.
    game::Mark& MakeSegment(const SegmentShape& shape, const engine::Vector3& position = {},
                            float yaw = 0.0f, engine::SceneObject* parent = nullptr) {
        engine::SceneObject& object = Make("Segment" + std::to_string(made_++), parent);
        object.GetTransform().SetPositionAndRotation(
            position, engine::Quaternion::AngleAxis(yaw, engine::Vector3::Up()));
        game::Mark& mark = object.AddComponent<game::Mark>();
        ApplyShape(mark, shape);
        return mark;
    }

    /// A segment placed where `previous` ends, linked after it both ways.
    game::Mark& MakeAfter(game::Mark& previous, const SegmentShape& shape,
                          engine::SceneObject* parent = nullptr) {
        game::Vector3G pos, tang;
        previous.TokenToWorld(1.0f, 0.0f, pos, tang);
        engine::SceneObject& object = Make("Segment" + std::to_string(made_++), parent);
        object.GetTransform().SetPositionAndRotation(pos, engine::Quaternion::LookRotation(tang));
        game::Mark& mark = object.AddComponent<game::Mark>();
        ApplyShape(mark, shape);
        Link(previous, mark);
        return mark;
    }

    /// `from` leads to `to` (and `to` comes from `from`).
    static void Link(game::Mark& from, game::Mark& to) {
        from.nextLinks.emplace_back(&to);
        to.prevLinks.emplace_back(&from);
    }

    /// Makes `mark` a level object of category "tokens" (before the index is built).
    static void IndexAsToken(game::Mark& mark) {
        auto& object = mark.Object().AddComponent<game::LevelObject>();
        object.category = "tokens";
        object.layersMask = -1;
    }

    /// A level manager over a 2 km square around the origin.
    game::LevelManager& MakeLevel() {
        auto& manager = Make("Level").AddComponent<game::LevelManager>();
        manager.worldBoundsMin = {-1000.0f, -100.0f, -1000.0f};
        manager.worldBoundsMax = {1000.0f, 100.0f, 1000.0f};
        return manager;
    }

private:
    static void ApplyShape(game::Mark& mark, const SegmentShape& shape) {
        mark.type = shape.type;
        mark.lengthOrRadius = shape.lengthOrRadius;
        mark.width = shape.width;
        mark.arcAngle = shape.arcAngle;
        mark.curveDir = shape.curveDir;
    }

    int made_ = 0;
};

} // namespace lanefire::test
