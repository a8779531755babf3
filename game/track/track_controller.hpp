#pragma once
// The ambience controller of a world's track: its stage record.

#include "engine/core/behaviour.hpp"
#include "game/track/endless_track.hpp"

#include <vector>

namespace game {

/// Switches the track's ambience in stages. Only the stage record exists so far (worlds
/// carry a list of them in their track set-up); the switching itself comes later.
class TrackController : public engine::Behaviour {
public:
    /// One ambience stage of a world.
    struct StageConfiguration {
        std::vector<EndlessTrack::TrackID> ambientIdList;
        float minDurationInMeters = 700.0f;
        float maxDurationInMeters = 750.0f;
        /// −1: no switching inside the stage.
        float minSingleAmbientDurationInMeters = -1.0f;
        float maxSingleAmbientDurationInMeters = -1.0f;

        static void Describe(engine::TypeBuilder& b);
    };
};

} // namespace game
