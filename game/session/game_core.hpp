#pragma once
// The racer's core: the next run's choices, the world object, the lane layout.

#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"
#include "game/core/game_mode.hpp"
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
    static constexpr std::int32_t LANE_COUNT = 5;
    static constexpr std::int32_t PLAYER_LANE_COUNT = 15;
    static constexpr float LANE_MULT = 9.0f;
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

    /// Traffic lane factors (sideways position = factor × LANE_MULT).
    static inline std::array<float, LANE_COUNT> lanes{};
    /// Player lane factors; player lane j lies in traffic lane j / 3.
    static const std::array<float, PLAYER_LANE_COUNT> playerLanes;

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
        std::array<float, PLAYER_LANE_COUNT> out{};
        for (int j = 0; j < PLAYER_LANE_COUNT; ++j)
            out[j] = static_cast<float>(j) * 0.10714286f - 0.75f;
        return out;
    }
    static constexpr std::array<float, LANE_COUNT> CalculateLanesNonPlayer() {
        std::array<float, LANE_COUNT> out{};
        for (int i = 0; i < LANE_COUNT; ++i)
            out[i] = static_cast<float>(i) * 0.375f - 0.75f;
        return out;
    }
    /// The traffic lane that player lane `playerLane` lies in.
    static constexpr std::int32_t TrafficLaneOf(std::int32_t playerLane) { return playerLane / 3; }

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

inline const std::array<float, GameCore::PLAYER_LANE_COUNT> GameCore::playerLanes =
    GameCore::CalculateLanes();

} // namespace game
