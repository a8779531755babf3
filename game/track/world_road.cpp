/*
 * Gives the type builder the fields of a road set-up, each under the name written beside it.
 */
#include "game/track/world_road.hpp"

#include "engine/core/value_codec.hpp"

namespace game {

void TrackSetup::Describe(engine::TypeBuilder& b) {
    b.Field<&TrackSetup::worldBlockID>("worldBlockID");
    b.Field<&TrackSetup::trackDataList>("trackDataList");
    b.Field<&TrackSetup::stageConfiguration>("stageConfiguration");
}

} // namespace game
