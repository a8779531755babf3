#pragma once
// The road's lanes: five traffic lanes and fifteen player lanes across the same width.

#include <array>
#include <cstdint>

namespace game {

namespace lane_detail {
constexpr std::array<float, 15> PlayerLaneFactors() {
    std::array<float, 15> out{};
    for (int j = 0; j < 15; ++j)
        out[j] = static_cast<float>(j) * 0.10714286f - 0.75f;
    return out;
}
constexpr std::array<float, 5> TrafficLaneFactors() {
    std::array<float, 5> out{};
    for (int i = 0; i < 5; ++i)
        out[i] = static_cast<float>(i) * 0.375f - 0.75f;
    return out;
}
} // namespace lane_detail

/// Every car drives on these lanes: a lane's sideways position is its factor × LANE_MULT
/// metres. Player lane j lies in traffic lane j / 3.
struct LaneLayout {
    static constexpr std::int32_t LANE_COUNT = 5;
    static constexpr std::int32_t PLAYER_LANE_COUNT = 15;
    static constexpr float LANE_MULT = 9.0f;

    static constexpr std::array<float, PLAYER_LANE_COUNT> CalculateLanes() {
        return lane_detail::PlayerLaneFactors();
    }
    static constexpr std::array<float, LANE_COUNT> CalculateLanesNonPlayer() {
        return lane_detail::TrafficLaneFactors();
    }

    /// Traffic lane factors.
    static constexpr std::array<float, LANE_COUNT> lanes = lane_detail::TrafficLaneFactors();
    /// Player lane factors.
    static constexpr std::array<float, PLAYER_LANE_COUNT> playerLanes =
        lane_detail::PlayerLaneFactors();

    /// The traffic lane that player lane `playerLane` lies in.
    static constexpr std::int32_t TrafficLaneOf(std::int32_t playerLane) { return playerLane / 3; }
    /// Sideways position of traffic lane `lane` (clamped to the road's lanes), metres.
    static constexpr float TrafficLaneX(std::int32_t lane) {
        return lanes[static_cast<std::size_t>(Clamp(lane, LANE_COUNT))] * LANE_MULT;
    }
    /// Sideways position of player lane `lane` (clamped), metres.
    static constexpr float PlayerLaneX(std::int32_t lane) {
        return playerLanes[static_cast<std::size_t>(Clamp(lane, PLAYER_LANE_COUNT))] * LANE_MULT;
    }

private:
    static constexpr std::int32_t Clamp(std::int32_t lane, std::int32_t count) {
        return lane < 0 ? 0 : lane >= count ? count - 1 : lane;
    }
};

} // namespace game
