#pragma once
// The track's test fixture: an engine with a block kit (tests/game/track/block_kit.hpp)
// and an endless track made in a few lines.
//
//   TEST_F(TrackTest, Something) {
//       auto& a = blocks.Straight("A", 2, 25.0f);
//       auto& car = MakeFollower();
//       auto& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&a}}});
//       track.OnStartGame();
//   }

#include "game/track/track_controller.hpp"
#include "tests/game/track/block_kit.hpp"
#include "tests/support/engine_fixture.hpp"

#include <string>
#include <vector>

namespace lanefire::test {

/// An engine with a block kit and helpers to make a track and a follower.
class TrackTest : public EngineTest {
protected:
    using TrackID = game::EndlessTrack::TrackID;

    BlockKit blocks{engine};

    TrackTest() { engine.Tags().Add("Player"); }

    /// The follower on a car tagged "Player" (make it before the track, which looks it up).
    game::EndlessPlayer& MakeFollower() { return MakeFollowerOn(engine); }

    /// A track on a new "Env" object holding these sets, created with them as its world's.
    game::EndlessTrack& MakeTrack(const std::vector<TrackSet>& sets) {
        return MakeTrackOn(engine, sets);
    }

    /// The ambience the track's controller reports.
    static void SetAmbience(game::EndlessTrack& track, TrackID id) {
        auto* controller = track.Object().FindComponent<game::TrackController>();
        controller->currentConfiguration.ambientIdList = {id};
        controller->currentAmbientIndex = 0;
    }

    /// The prototype name of every block on a branch, head first.
    static std::vector<std::string> Names(const game::BlocksBranch* branch) {
        std::vector<std::string> out;
        for (const game::BlockNode* n = branch ? branch->head : nullptr; n; n = n->next)
            if (const engine::SceneObject* o = n->block.Get())
                out.push_back(o->Name());
        return out;
    }
};

} // namespace lanefire::test
