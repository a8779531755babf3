#pragma once
// The ambience controller of a world's track.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "game/track/endless_track.hpp"

#include <vector>

namespace game {

class PlayerMovement;

/// Moves a run through ambience stages. It sits beside the EndlessTrack on the world's
/// environment node, watches the distance the player's car has driven and, when a stage's
/// length is used up, goes on to the next stage (the stages repeat) and picks one of its
/// ambiences at random; inside a stage it may also switch between the stage's ambiences at
/// random distances. Every choice goes to the track as "ChangeAmbient" with its TrackID.
/// It only counts while the in-race page is showing.
class TrackController : public engine::Behaviour {
public:
    /// One ambience stage of a world.
    struct StageConfiguration {
        std::vector<EndlessTrack::TrackID> ambientIdList;
        /// The stage lasts a random distance between these, in metres.
        float minDurationInMeters = 700.0f;
        float maxDurationInMeters = 750.0f;
        /// Distance between switches inside the stage; −1 in either: no switching.
        float minSingleAmbientDurationInMeters = -1.0f;
        float maxSingleAmbientDurationInMeters = -1.0f;

        static void Describe(engine::TypeBuilder& b);
    };

    /// The world's stages in order (they repeat). Installed from the world's track set-up
    /// when the controller is created; without a world road (a bare scene) the values it
    /// holds stand. They live here rather than on the track, which keeps the block sets.
    std::vector<StageConfiguration> stageConfiguration;
    /// The player car's movement, whose `distance` is the distance driven this run.
    engine::Ref<PlayerMovement> playerKinematics;
    StageConfiguration currentConfiguration;
    int currentConfigurationIndex = 0;
    /// Index into currentConfiguration.ambientIdList.
    int currentAmbientIndex = 0;
    /// Driven distance at which the stage ends; ≤ 0: no further stage change this run.
    float currentAmbientLength = 0.0f;
    /// Driven distance of the next switch inside the stage; ≤ 0: none.
    float nextSingleAmbientLength = -1.0f;
    /// The EndlessTrack on the same node, found on first use (see Track()).
    engine::Ref<EndlessTrack> _track;

    /// The EndlessTrack on this node (looked up once and kept); null when there is none.
    EndlessTrack* Track();
    /// The ambience now chosen. WORLD_CHUNK_1 while the stage has no ambience (a world
    /// set-up without stages or with an empty list, which is logged where it is met).
    EndlessTrack::TrackID CurrentAmbient() const;

    /// Goes on to the next stage and announces its ambience (nothing once stage changes
    /// have ended for the run).
    void UpdateAmbient();
    /// Picks another ambience of the current stage (possibly the same) and announces it.
    void switchAmbient();

    // Level messages: the first three restart the stage sequence.
    void OnStartGame() { ResetStages(); }
    void OnReset() { ResetStages(); }
    void OnGameover() { ResetStages(); }
    /// The race session swapped the player's car: follow the new one's distance.
    void OnChangePlayerCar();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    /// Stage 0, ambience 0, the stage's end drawn again, no switch pending.
    void ResetStages();
    /// True (with a log line) when the current stage has ambiences to choose from.
    bool HasAmbiences(const char* when) const;
    void SendCurrentAmbient();
    void FindPlayer();
};

} // namespace game
