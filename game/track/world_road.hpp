#pragma once
// A world's road set-up, and where a track finds the one of the world being raced.

#include "engine/core/asset.hpp"
#include "game/track/endless_track.hpp"
#include "game/track/track_controller.hpp"

#include <vector>

namespace engine {
class AudioClip;
class Material;
class TypeBuilder;
} // namespace engine

namespace game {

class EndlessBlock;

/// What a world's road is made of: its block sets (in ambience order), the set it starts
/// in, and its ambience stages.
struct TrackSetup {
    EndlessTrack::TrackID worldBlockID = EndlessTrack::TrackID::WORLD_CHUNK_1;
    std::vector<EndlessTrack::TrackData> trackDataList;
    std::vector<TrackController::StageConfiguration> stageConfiguration;

    static void Describe(engine::TypeBuilder& b);
};

/// The road of the world being raced, as a track reads it when it is made.
struct WorldRoadView {
    const TrackSetup& setup;
    /// Fills an empty first slot of the first block set; null when there is none.
    EndlessBlock* defaultBlock = nullptr;
    /// The world's sky material; null leaves the sky as it is.
    const engine::Material* sky = nullptr;
    /// The world's race music; none leaves the sound manager's as it is.
    engine::AssetRef<engine::AudioClip> music;
};

/// Tells a track which world it is built for. The game's core is the engine's WorldRoad
/// service while it lives (see game/core/engine_role.hpp); in a scene without one a track
/// keeps the set-up it holds.
class WorldRoad {
public:
    /// The selected world's road. Ask once per track: a world id outside the configuration
    /// is reported on every call.
    virtual WorldRoadView CurrentRoad() const = 0;

protected:
    ~WorldRoad() = default;
};

} // namespace game
