#include "game/data/player_customize_data.hpp"

#include "engine/core/value_codec.hpp"
#include "game/data/player_data_persistant.hpp"

#include <algorithm>
#include <utility>

namespace game {

namespace {

std::vector<bool> Sized(std::vector<bool> list, std::int32_t count) {
    if (list.size() < static_cast<std::size_t>(count))
        list.resize(static_cast<std::size_t>(count), false);
    return list;
}

std::int32_t ClampLevel(std::int32_t level) {
    return std::clamp(level, 0, PlayerCustomizeData::kMaxLevel);
}

} // namespace

PlayerCustomizeData::PlayerCustomizeData(
    CarID carId_, std::int32_t acceleration_, std::int32_t speed_, std::int32_t resistance_,
    std::int32_t nitroSpeed_, std::int32_t grip_, bool owned_, std::int32_t maxAcc,
    std::int32_t maxS, std::int32_t maxResist, std::int32_t maxNitro, std::int32_t max_Grip,
    std::vector<bool> colours, std::vector<bool> stickers, std::vector<bool> rims_,
    std::int32_t currClr_, std::int32_t currSticker_, std::int32_t currRim_)
    : carId(carId_)
    , acceleration(acceleration_)
    , speed(speed_)
    , resistance(resistance_)
    , nitroSpeed(nitroSpeed_)
    , grip(grip_)
    , maxAcceleration(maxAcc)
    , maxSpeed(maxS)
    , maxResistance(maxResist)
    , maxNitroSpeed(maxNitro)
    , maxGrip(max_Grip)
    , owned(owned_)
    , sticker(Sized(std::move(stickers), STICKER_COUNT))
    , clrs(Sized(std::move(colours), CLR_COUNT))
    , rims(Sized(std::move(rims_), RIM_COUNT))
    , currRim(currRim_)
    , currClr(currClr_)
    , currSticker(currSticker_) {}

void PlayerCustomizeData::BuyCar() {
    owned = true;
    PlayerDataPersistant::Instance().SaveGameData();
}

std::int32_t PlayerCustomizeData::GetStatAmountByIndex(std::int32_t iIndex) const {
    switch (iIndex) {
    case 1:
        return ClampLevel(speed);
    case 2:
        return ClampLevel(resistance);
    case 3:
        return ClampLevel(nitroSpeed);
    case 4:
        return ClampLevel(grip);
    default:
        return ClampLevel(acceleration);
    }
}

std::int32_t PlayerCustomizeData::GetMaxAmountByIndex(std::int32_t iIndex) const {
    switch (iIndex) {
    case 1:
        return ClampLevel(maxSpeed);
    case 2:
        return ClampLevel(maxResistance);
    case 3:
        return ClampLevel(maxNitroSpeed);
    case 4:
        return ClampLevel(maxGrip);
    default:
        return ClampLevel(maxAcceleration);
    }
}

std::vector<bool>& PlayerCustomizeData::UnlockList(CustomiztionType t) {
    switch (t) {
    case CustomiztionType::Sticker:
        return sticker;
    case CustomiztionType::Rim:
        return rims;
    default:
        return clrs;
    }
}

const std::vector<bool>& PlayerCustomizeData::UnlockList(CustomiztionType t) const {
    return const_cast<PlayerCustomizeData&>(*this).UnlockList(t);
}

bool PlayerCustomizeData::GetCustomizationValueByIndex(CustomiztionType t,
                                                       std::int32_t arrayIndex) const {
    const std::vector<bool>& list = UnlockList(t);
    return arrayIndex >= 0 && static_cast<std::size_t>(arrayIndex) < list.size() &&
           list[static_cast<std::size_t>(arrayIndex)];
}

std::int32_t PlayerCustomizeData::GetCurrentItemByIndex(CustomiztionType t) const {
    std::int32_t chosen = currClr;
    std::int32_t count = CLR_COUNT;
    if (t == CustomiztionType::Sticker) {
        chosen = currSticker;
        count = STICKER_COUNT;
    } else if (t == CustomiztionType::Rim) {
        chosen = currRim;
        count = RIM_COUNT;
    }
    // A damaged save may hold any number; the stored value stays as it is.
    return std::clamp(chosen, 0, count - 1);
}

void PlayerCustomizeData::Describe(engine::TypeBuilder& b) {
    b.Field<&PlayerCustomizeData::carId>("carId");
    b.Field<&PlayerCustomizeData::acceleration>("acceleration");
    b.Field<&PlayerCustomizeData::speed>("speed");
    b.Field<&PlayerCustomizeData::resistance>("resistance");
    b.Field<&PlayerCustomizeData::nitroSpeed>("nitroSpeed");
    b.Field<&PlayerCustomizeData::grip>("grip");
    b.Field<&PlayerCustomizeData::maxAcceleration>("maxAcceleration");
    b.Field<&PlayerCustomizeData::maxSpeed>("maxSpeed");
    b.Field<&PlayerCustomizeData::maxResistance>("maxResistance");
    b.Field<&PlayerCustomizeData::maxNitroSpeed>("maxNitroSpeed");
    b.Field<&PlayerCustomizeData::maxGrip>("maxGrip");
}

} // namespace game
