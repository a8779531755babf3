#include "game/track/track_controller.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/track/world_road.hpp"
#include "game/ui/in_game_ui_page.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/vehicles/player_movement.hpp"

#include <algorithm>

namespace game {
namespace {

const engine::MessageId kChangeAmbient("ChangeAmbient");

bool SwitchesInsideStage(const TrackController::StageConfiguration& stage) {
    return stage.minSingleAmbientDurationInMeters != -1.0f &&
           stage.maxSingleAmbientDurationInMeters != -1.0f;
}

// The distances only count while the race is on screen: the menus' car rolling behind the
// garage must not move the ambience on.
bool InGamePageShowing() {
    const UIManager* ui = UIManager::FindInstance();
    const InGameUIPage* page = ui ? ui->inGamePage.Get() : nullptr;
    return page && page->Object().ActiveInHierarchy();
}

} // namespace

void TrackController::StageConfiguration::Describe(engine::TypeBuilder& b) {
    b.Field<&StageConfiguration::ambientIdList>("ambientIdList");
    b.Field<&StageConfiguration::minDurationInMeters>("minDurationInMeters");
    b.Field<&StageConfiguration::maxDurationInMeters>("maxDurationInMeters");
    b.Field<&StageConfiguration::minSingleAmbientDurationInMeters>(
        "minSingleAmbientDurationInMeters");
    b.Field<&StageConfiguration::maxSingleAmbientDurationInMeters>(
        "maxSingleAmbientDurationInMeters");
}

EndlessTrack* TrackController::Track() {
    if (EndlessTrack* track = _track.Get())
        return track;
    _track = Object().FindComponent<EndlessTrack>();
    return _track.Get();
}

EndlessTrack::TrackID TrackController::CurrentAmbient() const {
    const auto& list = currentConfiguration.ambientIdList;
    if (currentAmbientIndex < 0 || currentAmbientIndex >= static_cast<int>(list.size()))
        return EndlessTrack::TrackID::WORLD_CHUNK_1;
    return list[static_cast<std::size_t>(currentAmbientIndex)];
}

bool TrackController::HasAmbiences(const char* when) const {
    if (!currentConfiguration.ambientIdList.empty())
        return true;
    engine::log::Error("TrackController on \"{}\": stage {} has no ambience ({})", Object().Name(),
                       currentConfigurationIndex, when);
    return false;
}

void TrackController::FindPlayer() {
    engine::Engine& engine = GetEngine();
    engine::SceneObject* player =
        engine.Tags().Find("Player") ? engine.FindWithTag("Player") : nullptr;
    playerKinematics = player ? player->FindComponent<PlayerMovement>() : nullptr;
}

void TrackController::OnCreate() {
    const WorldRoad* road = GetEngine().GetService<WorldRoad>();
    if (road) {
        const WorldRoadView world = road->CurrentRoad();
        stageConfiguration = world.setup.stageConfiguration;
        // The world's race music is the one the next race start plays.
        if (world.music)
            if (SoundManager* sound = SoundManager::FindInstance())
                sound->ingameMusic = world.music;
    }
    FindPlayer();
    currentConfigurationIndex = 0;
    currentAmbientIndex = 0;
    if (stageConfiguration.empty()) {
        // Said once, here: resets and stage changes then quietly have nothing to do. A
        // bare scene (no world road, so no world set-up) is not a faulty world.
        if (road)
            engine::log::Error("TrackController on \"{}\": the world has no ambience stages",
                               Object().Name());
        else
            engine::log::Info("TrackController on \"{}\": no ambience stages", Object().Name());
        // Nothing to switch between: no stage change and no switch this run.
        currentAmbientLength = -1.0f;
        nextSingleAmbientLength = -1.0f;
        return;
    }
    currentConfiguration = stageConfiguration[0];
    // Stage changes copy a stage into currentConfiguration: with room for the longest list
    // up front, that copy never allocates during a run.
    std::size_t longest = 0;
    for (const StageConfiguration& stage : stageConfiguration)
        longest = std::max(longest, stage.ambientIdList.size());
    currentConfiguration.ambientIdList.reserve(longest);
    HasAmbiences("set-up");
    engine::Random& rng = GetEngine().Rng();
    currentAmbientLength = rng.Range(currentConfiguration.minDurationInMeters,
                                     currentConfiguration.maxDurationInMeters);
    if (SwitchesInsideStage(currentConfiguration))
        nextSingleAmbientLength = rng.Range(currentConfiguration.minSingleAmbientDurationInMeters,
                                            currentConfiguration.maxSingleAmbientDurationInMeters);
}

void TrackController::ResetStages() {
    currentConfigurationIndex = 0;
    currentAmbientIndex = 0;
    nextSingleAmbientLength = -1.0f;
    if (stageConfiguration.empty()) {
        currentAmbientLength = -1.0f;
        return;
    }
    currentConfiguration = stageConfiguration[0];
    currentAmbientLength = GetEngine().Rng().Range(currentConfiguration.minDurationInMeters,
                                                   currentConfiguration.maxDurationInMeters);
}

void TrackController::OnChangePlayerCar() {
    FindPlayer();
}

void TrackController::OnFrame() {
    if (!InGamePageShowing())
        return;
    if (!playerKinematics)
        FindPlayer();
    const PlayerMovement* player = playerKinematics.Get();
    if (!player)
        return;
    const float driven = player->distance;
    if (currentAmbientLength > 0.0f && driven > currentAmbientLength)
        UpdateAmbient();
    else if (nextSingleAmbientLength > 0.0f && driven > nextSingleAmbientLength)
        switchAmbient();
}

void TrackController::UpdateAmbient() {
    if (currentAmbientLength <= 0.0f)
        return;
    if (stageConfiguration.empty()) {
        currentAmbientLength = -1.0f;
        return;
    }
    const int count = static_cast<int>(stageConfiguration.size());
    currentConfigurationIndex = (currentConfigurationIndex + 1) % count;
    const StageConfiguration& next =
        stageConfiguration[static_cast<std::size_t>(currentConfigurationIndex)];
    engine::Random& rng = GetEngine().Rng();
    currentAmbientIndex = rng.Range(0, static_cast<int>(next.ambientIdList.size()));
    currentConfiguration = next;
    if (SwitchesInsideStage(currentConfiguration)) {
        // The next switch counts from the stage change when none is pending ahead of it
        // (after a reset the mark is -1): added to a mark far behind the car, it would fire
        // a switch on every frame until it caught up.
        const float from = std::max(nextSingleAmbientLength, currentAmbientLength);
        nextSingleAmbientLength =
            from + rng.Range(currentConfiguration.minSingleAmbientDurationInMeters,
                             currentConfiguration.maxSingleAmbientDurationInMeters);
    } else
        nextSingleAmbientLength = -1.0f;
    const float length = rng.Range(currentConfiguration.minDurationInMeters,
                                   currentConfiguration.maxDurationInMeters);
    // A stage whose length is not positive is the last one of the run.
    currentAmbientLength = length > 0.0f ? currentAmbientLength + length : -1.0f;
    SendCurrentAmbient();
}

void TrackController::switchAmbient() {
    engine::Random& rng = GetEngine().Rng();
    currentAmbientIndex = rng.Range(0, static_cast<int>(currentConfiguration.ambientIdList.size()));
    nextSingleAmbientLength += rng.Range(currentConfiguration.minSingleAmbientDurationInMeters,
                                         currentConfiguration.maxSingleAmbientDurationInMeters);
    SendCurrentAmbient();
}

void TrackController::SendCurrentAmbient() {
    if (!HasAmbiences("ambience change"))
        return;
    Object().Send(kChangeAmbient, CurrentAmbient());
}

void TrackController::Describe(engine::TypeBuilder& b) {
    b.Message<&TrackController::OnStartGame>("OnStartGame");
    b.Message<&TrackController::OnReset>("OnReset");
    b.Message<&TrackController::OnGameover>("OnGameover");
    b.Message<&TrackController::OnChangePlayerCar>("OnChangePlayerCar");
}

} // namespace game
