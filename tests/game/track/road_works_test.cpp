// Road works give way: a closure the car runs into stops colliding at once, its pieces fly
// off towards the nearer verge and are gone, and the next placing of its block stands it up
// again as it was made.

#include "game/track/road_works.hpp"

#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/game.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using game::RoadWorks;

class RoadWorksTest : public lanefire::test::PhysicsTest {
protected:
    RoadWorksTest() { game::Setup(engine); }

    /// A closure at x with a cone and a board, each with a collider and a renderer.
    RoadWorks& Closure(float x) {
        engine::SceneObject& group = Make("Obstacle0");
        group.SetTag("Obstacle");
        group.GetTransform().SetPosition({x, 0.0f, 100.0f});
        for (const char* name : {"Cone", "Board"}) {
            engine::SceneObject& piece = Make(name, &group);
            piece.GetTransform().SetLocalPosition({0.5f, 0.4f, 1.0f});
            piece.AddComponent<engine::BoxCollider>();
            piece.AddComponent<engine::MeshRenderer>();
        }
        return group.AddComponent<RoadWorks>();
    }

    static engine::SceneObject& Piece(RoadWorks& works, std::size_t i) {
        return works.Object().GetTransform().Child(i);
    }
    static bool Colliding(engine::SceneObject& piece) {
        return piece.FindComponent<engine::Collider>()->Enabled();
    }
    static bool Drawn(engine::SceneObject& piece) {
        return piece.FindComponent<engine::MeshRenderer>()->Enabled();
    }
};

TEST_F(RoadWorksTest, AKnockedClosureFliesOffTheNearerVergeAndStandsAgainWhenPlaced) {
    struct Case {
        const char* name;
        float x;
        float side; // the sign of the pieces' sideways flight
    };
    const Case cases[] = {{"right lane", 6.0f, 1.0f}, {"left lane", -3.0f, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoadWorks& works = Closure(c.x);
        Step();
        const engine::Vector3 rest = Piece(works, 0).GetTransform().Position();
        works.Object().Send(engine::MessageId("OnKnocked"), engine::Vector3{0, 0, 50});
        EXPECT_TRUE(works.Knocked());
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_FALSE(Colliding(Piece(works, i))) << "the car would still hit it";
        Step(20, 1.0 / 60.0);
        const engine::Vector3 flying = Piece(works, 0).GetTransform().Position();
        EXPECT_GT((flying.x - rest.x) * c.side, 1.0f);
        EXPECT_GT(flying.z - rest.z, 5.0f) << "pieces go on ahead of the car";
        EXPECT_TRUE(Drawn(Piece(works, 0)));
        Step(60, 1.0 / 60.0);
        EXPECT_FALSE(Drawn(Piece(works, 0))) << "a piece is left lying about";

        works.Object().Send(engine::MessageId("ObjectOnMoveBefore"));
        EXPECT_FALSE(works.Knocked());
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_TRUE(Colliding(Piece(works, i)));
            EXPECT_TRUE(Drawn(Piece(works, i)));
        }
        EXPECT_LT((Piece(works, 0).GetTransform().Position() - rest).Magnitude(), 1e-4f);
        engine.Destroy(works.Object());
        Step();
    }
    ExpectNoErrors();
}

// A second knock while the pieces are flying changes nothing.
TEST_F(RoadWorksTest, ASecondKnockDoesNotRestartTheFlight) {
    RoadWorks& works = Closure(3.0f);
    Step();
    works.Object().Send(engine::MessageId("OnKnocked"), engine::Vector3{0, 0, 50});
    Step(20, 1.0 / 60.0);
    const engine::Vector3 before = Piece(works, 1).GetTransform().Position();
    works.Object().Send(engine::MessageId("OnKnocked"), engine::Vector3{0, 0, 0});
    Step(60, 1.0 / 60.0);
    EXPECT_FALSE(Drawn(Piece(works, 1)));
    EXPECT_GT(Piece(works, 1).GetTransform().Position().z, before.z);
}

} // namespace
