#pragma once
// The racer's core: the next run's choices, the world object, the lane layout.

#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"
#include "game/core/game_mode.hpp"
#include "game/core/lane_layout.hpp"
#include "game/core/singleton.hpp"
#include "game/session/configurations.hpp"
#include "game/track/world_road.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace game {

class EndlessBlock;

/// Holds the player's choices for the next run (mode, world, car template), makes the
/// world object, defines the lanes every car drives on, and saves the profile when the
/// application goes to the background (reloading it on return). It is the engine's
/// WorldRoad: tracks are built for its current world.
class GameCore : public Singleton<GameCore>, public WorldRoad {
public:
    static constexpr std::int32_t LANE_COUNT = LaneLayout::LANE_COUNT;
    static constexpr std::int32_t PLAYER_LANE_COUNT = LaneLayout::PLAYER_LANE_COUNT;
    static constexpr float LANE_MULT = LaneLayout::LANE_MULT;
    static constexpr const char* GAME_WORLD_PREFIX = "THISISWORLD";
    static constexpr const char* PLAYER = "Player";
    static constexpr int kTargetFrameRate = 60;

    // --- set in the scene ---
    engine::Ref<engine::SceneObject> gameWorldTemplate;
    engine::Ref<EndlessBlock> defaultEndlessBlock;
    engine::Ref<engine::SceneObject> selectedCar;
    GameMode gameMode = GameMode::Single;
    std::int32_t _currWorld = 0;
    float CurrScaleValue = 1.0f;

    std::string previousWorldName;
    /// The screen should never dim during play; false while the application is in the
    /// background (the system's own setting applies then).
    bool screenNeverSleeps = false;
    /// The game's own driver takes the wheel of every run started from now on (the
    /// menus' runs too); set by StartRace and SetAutopilot.
    bool autopilotRuns = false;

    /// Traffic and player lane factors (the road's LaneLayout).
    static constexpr const std::array<float, LANE_COUNT>& lanes = LaneLayout::lanes;
    static constexpr const std::array<float, PLAYER_LANE_COUNT>& playerLanes =
        LaneLayout::playerLanes;

    std::int32_t CurrentWorld() const { return _currWorld; }
    void SetCurrentWorld(std::int32_t id) { _currWorld = id; }
    /// The selected world's entry; an id outside the configuration falls back to world 0
    /// with an error line.
    const Configurations::WorldInfo& CurrentWorldInfo() const;
    /// The current world's road set-up, the default block and the world's sky.
    WorldRoadView CurrentRoad() const override;
    /// "THISISWORLD" followed by the current world id.
    std::string TrackObjectName() const { return WorldObjectName(_currWorld); }
    static std::string WorldObjectName(std::int32_t id);

    /// Copies the world template as "THISISWORLD<id>"; without a template nothing is made
    /// (error line) and null is returned.
    engine::SceneObject* CreateWorld(std::int32_t id);

    static constexpr std::array<float, PLAYER_LANE_COUNT> CalculateLanes() {
        return LaneLayout::CalculateLanes();
    }
    static constexpr std::array<float, LANE_COUNT> CalculateLanesNonPlayer() {
        return LaneLayout::CalculateLanesNonPlayer();
    }
    /// The traffic lane that player lane `playerLane` lies in.
    static constexpr std::int32_t TrafficLaneOf(std::int32_t playerLane) {
        return LaneLayout::TrafficLaneOf(playerLane);
    }

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnAppPause(bool paused) override;
    void OnDestroy() override;

private:
    /// Reads the profile for the race session's car catalogue and the configured worlds'
    /// prices. Without a race session the catalogue is empty (with an error line); without
    /// a configuration there is one free world.
    void LoadProfile();
    engine::Routine CheckDeviceMusic();
};

} // namespace game
