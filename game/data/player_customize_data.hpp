#pragma once
// The per-car record of the player's profile: stat levels, ownership and customisations.

#include "game/data/car_id.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class TypeBuilder;
}

namespace game {

/// One car's record. The catalogue holds one per car as its starting point (set in the
/// scene: id, starting and maximum levels); the profile owns the live one.
///
/// Stored values are kept as read; the accessors clamp what they hand out (levels to
/// 0..10, chosen indexes to their list) so damaged saves cannot index out of range.
struct PlayerCustomizeData {
    static constexpr std::int32_t kMaxLevel = 10;
    static constexpr std::int32_t RIM_COUNT = 4;
    static constexpr std::int32_t CLR_COUNT = 15;
    static constexpr std::int32_t STICKER_COUNT = 17;

    CarID carId = CarID::None;
    // Current stat levels, by stat index 0 to 4.
    std::int32_t acceleration = 0;
    std::int32_t speed = 0;
    std::int32_t resistance = 0;
    std::int32_t nitroSpeed = 0;
    std::int32_t grip = 0;
    // Highest levels the stats can be upgraded to.
    std::int32_t maxAcceleration = 0;
    std::int32_t maxSpeed = 0;
    std::int32_t maxResistance = 0;
    std::int32_t maxNitroSpeed = 0;
    std::int32_t maxGrip = 0;
    bool owned = false;
    std::vector<bool> sticker = std::vector<bool>(STICKER_COUNT, false);
    std::vector<bool> clrs = std::vector<bool>(CLR_COUNT, false);
    std::vector<bool> rims = std::vector<bool>(RIM_COUNT, false);
    std::int32_t currRim = 0;
    std::int32_t currClr = 0;
    std::int32_t currSticker = 0;

    PlayerCustomizeData() = default;
    /// Unlock lists shorter than 15, 17 and 4 elements are padded with false (longer ones
    /// are kept whole).
    PlayerCustomizeData(CarID carId, std::int32_t acceleration, std::int32_t speed,
                        std::int32_t resistance, std::int32_t nitroSpeed, std::int32_t grip,
                        bool owned, std::int32_t maxAcc, std::int32_t maxS, std::int32_t maxResist,
                        std::int32_t maxNitro, std::int32_t max_Grip, std::vector<bool> colours,
                        std::vector<bool> stickers, std::vector<bool> rims, std::int32_t currClr,
                        std::int32_t currSticker, std::int32_t currRim);

    /// Marks the car bought, then saves the whole profile.
    void BuyCar();
    /// Level of a stat by index (1 speed, 2 resistance, 3 nitro speed, 4 grip, anything
    /// else acceleration), clamped to 0..10.
    std::int32_t GetStatAmountByIndex(std::int32_t iIndex) const;
    /// Maximum level of a stat, same indexing, clamped to 0..10.
    std::int32_t GetMaxAmountByIndex(std::int32_t iIndex) const;
    /// Whether item `arrayIndex` of kind `t` is unlocked (false outside the list).
    bool GetCustomizationValueByIndex(CustomiztionType t, std::int32_t arrayIndex) const;
    /// The chosen item of kind `t`, clamped to its list.
    std::int32_t GetCurrentItemByIndex(CustomiztionType t) const;

    /// The unlock list of kind `t` (Sticker, Rim, anything else colours).
    std::vector<bool>& UnlockList(CustomiztionType t);
    const std::vector<bool>& UnlockList(CustomiztionType t) const;

    /// Scene files set the id and the starting and maximum levels.
    static void Describe(engine::TypeBuilder& b);
};

} // namespace game
