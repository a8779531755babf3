#pragma once
// Pickups: the record a collected bonus reports.

#include "engine/core/behaviour.hpp"
#include "game/vehicles/objects_pool.hpp"

#include <cstdint>

namespace game {

/// A pickup on the road. So far only the record it sends with "OnBonusCollected" exists;
/// the pickups themselves come later.
class BonusActivity : public engine::Behaviour {
public:
    struct BonusData {
        ObjectType type = ObjectType::BonusCoin;
        std::int32_t coinsToGain = 0;
    };
};

} // namespace game
