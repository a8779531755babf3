#include "game/track/endless_track.hpp"

#include "game/track/endless_block.hpp"
#include "game/track/endless_player.hpp"
#include "game/track/track_controller.hpp"

namespace game {

void EndlessTrack::TrackData::Describe(engine::TypeBuilder& b) {
    b.Field<&TrackData::trackStartID>("trackStartID");
    b.Field<&TrackData::startBlock>("startBlock");
    b.Field<&TrackData::endBlock>("endBlock");
    b.Field<&TrackData::blocks>("blocks");
}

void EndlessTrack::Describe(engine::TypeBuilder& b) {
    b.Field<&EndlessTrack::controller>("controller");
    b.Message<&EndlessTrack::OnStartGame>("OnStartGame");
    b.Message<&EndlessTrack::OnGameover>("OnGameover");
}

void TrackController::StageConfiguration::Describe(engine::TypeBuilder& b) {
    b.Field<&StageConfiguration::ambientIdList>("ambientIdList");
    b.Field<&StageConfiguration::minDurationInMeters>("minDurationInMeters");
    b.Field<&StageConfiguration::maxDurationInMeters>("maxDurationInMeters");
    b.Field<&StageConfiguration::minSingleAmbientDurationInMeters>(
        "minSingleAmbientDurationInMeters");
    b.Field<&StageConfiguration::maxSingleAmbientDurationInMeters>(
        "maxSingleAmbientDurationInMeters");
}

} // namespace game
