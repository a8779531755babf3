#pragma once
// The online race as the lobby and the race share it: the opponent the lobby invented,
// and how the race between them ended.

#include "engine/core/asset.hpp"
#include "engine/core/handle.hpp"

#include <cstdint>
#include <string>

namespace engine {
class SceneObject;
class Sprite;
} // namespace engine

namespace game {

/// One online match. The lobby fills in the opponent before the race starts; the race
/// session places the rival car with the opponent's car model and avatar, and at the
/// finish writes down both cars' times over the race distance, which the lobby compares.
/// There is one match at a time (the lobby and the race live in one scene).
struct OnlineMatch {
    // --- the opponent, chosen by the lobby ---
    std::string opponentName;
    std::string opponentCountry;
    std::int32_t opponentLevel = 1;
    /// The model the rival car carries; empty: the rival template's own car.
    engine::Ref<engine::SceneObject> opponentCar;
    /// Shown over the rival car; empty: none.
    engine::AssetRef<engine::Sprite> opponentAvatar;

    // --- the result, written by the race ---
    /// A race was finished since the lobby last started one.
    bool finished = false;
    /// Seconds each car took over the race distance. The rival's is projected from where
    /// it was when the player finished first.
    float playerTime = -1.0f;
    float rivalTime = -1.0f;
    /// The pot of the finished race was paid out (a race pays once, however often the
    /// lobby opens after it).
    bool paid = false;

    /// Equal times count as the player's win.
    bool PlayerWon() const { return finished && playerTime <= rivalTime; }
    /// A new race: the result is forgotten, the opponent kept.
    void StartRace() {
        finished = false;
        paid = false;
        playerTime = rivalTime = -1.0f;
    }
    void RecordFinish(float player, float rival) {
        finished = true;
        paid = false;
        playerTime = player;
        rivalTime = rival;
    }

    /// The match of this process.
    static OnlineMatch& Current() {
        static OnlineMatch match;
        return match;
    }
};

} // namespace game
