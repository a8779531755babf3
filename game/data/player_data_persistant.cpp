#include "game/data/player_data_persistant.hpp"

#include "engine/core/log.hpp"
#include "engine/prefs/preference_store.hpp"
#include "game/data/player_prefz.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

namespace game {

namespace {

std::unique_ptr<PlayerDataPersistant> s_instance;

// Reads fall back to their defaults and writes go nowhere when there is no store; the
// missing store is reported once per Load or save, not once per key.
std::int32_t ReadInt(engine::PreferenceStore* store, const std::string& key,
                     std::int32_t defaultValue) {
    return store != nullptr ? store->GetInt(key, defaultValue) : defaultValue;
}

void WriteInt(engine::PreferenceStore* store, const std::string& key, std::int32_t value) {
    if (store != nullptr)
        store->SetInt(key, value);
}

// Damaged or short saves must still give every index the game uses.
template <class T>
void PadTo(std::vector<T>& list, std::size_t size, const T& value) {
    if (list.size() < size)
        list.resize(size, value);
}

const char* UnlockKey(CustomiztionType t) {
    switch (t) {
    case CustomiztionType::Sticker:
        return PlayerDataPersistant::CAR_STICKER;
    case CustomiztionType::Rim:
        return PlayerDataPersistant::CAR_RIM;
    default:
        return PlayerDataPersistant::CAR_COLOR;
    }
}

const char* CurrentKey(CustomiztionType t) {
    switch (t) {
    case CustomiztionType::Sticker:
        return PlayerDataPersistant::CURRENT_STICKER;
    case CustomiztionType::Rim:
        return PlayerDataPersistant::CURRENT_RIM;
    default:
        return PlayerDataPersistant::CURRENT_CLR;
    }
}

const char* StatKey(std::int32_t index) {
    switch (index) {
    case 0:
        return PlayerDataPersistant::PACC;
    case 1:
        return PlayerDataPersistant::PMS;
    case 2:
        return PlayerDataPersistant::PRES;
    case 3:
        return PlayerDataPersistant::NITRO_SPEED;
    case 4:
        return PlayerDataPersistant::GRIP;
    default:
        return nullptr;
    }
}

std::int32_t* StatField(PlayerCustomizeData& d, std::int32_t index) {
    switch (index) {
    case 0:
        return &d.acceleration;
    case 1:
        return &d.speed;
    case 2:
        return &d.resistance;
    case 3:
        return &d.nitroSpeed;
    case 4:
        return &d.grip;
    default:
        return nullptr;
    }
}

engine::PreferenceStore* StoreOrLog(std::string_view what) {
    engine::PreferenceStore* store = PlayerPrefz::Store();
    if (store == nullptr)
        engine::log::Error("No preference store: the profile cannot " + std::string(what));
    return store;
}

} // namespace

PlayerDataPersistant::PlayerDataPersistant() = default;

std::span<const StoredDefault> PlayerDataPersistant::StoredDefaults() {
    static const StoredDefault defaults[] = {
        {_COINS, DEFAULT_COINS, "coins"},
        {SPIN_TICKETS, DEFAULT_SPIN_TICKETS, "spin tickets"},
        {P_LEVEL, DEFAULT_LEVEL, "player level"},
        {P_PROGRESS, DEFAULT_PROGRESS, "progress towards the next level"},
    };
    return defaults;
}

// The coin, level and progress labels belong to the screen manager of the front end; until
// it carries them there is nothing to refresh.
void PlayerDataPersistant::RefreshCoinLabels() const {}
void PlayerDataPersistant::RefreshLevelBar() const {}
void PlayerDataPersistant::RefreshLevelLabel() const {}

PlayerDataPersistant& PlayerDataPersistant::Instance() {
    if (!s_instance)
        s_instance = std::make_unique<PlayerDataPersistant>();
    return *s_instance;
}

void PlayerDataPersistant::ResetInstance() {
    s_instance.reset();
}

void PlayerDataPersistant::SetCoins(std::int32_t value) {
    _coins = value;
    RefreshCoinLabels();
}

void PlayerDataPersistant::AddCoins(std::int64_t amount) {
    // Any amount beyond twice the 32-bit range saturates the same way, and cannot overflow.
    constexpr std::int64_t kSpan = std::int64_t{1} << 33;
    const std::int64_t sum = static_cast<std::int64_t>(_coins) + std::clamp(amount, -kSpan, kSpan);
    SetCoins(static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
}

void PlayerDataPersistant::SetLevelProgress(float value) {
    _progressNextLevel = value;
    if (_progressNextLevel >= NEXT_LEVEL) {
        // One level per write: any excess over a level is dropped.
        _progressNextLevel = 0.0f;
        SetLevel(_level == std::numeric_limits<std::int32_t>::max() ? _level : _level + 1);
    }
    RefreshLevelBar();
}

void PlayerDataPersistant::SetLevel(std::int32_t value) {
    _level = value;
    RefreshLevelLabel();
}

void PlayerDataPersistant::Load(std::span<const CatalogueCar> catalogue,
                                std::span<const std::int32_t> worldPrices) {
    engine::PreferenceStore* store = StoreOrLog("load");

    catalogueOrder.clear();
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const CatalogueCar& entry = catalogue[i];
        const PlayerCustomizeData* d = entry.start;
        if (d == nullptr) {
            engine::log::Error("Car catalogue entry " + std::to_string(i) + " (" + entry.name +
                               ") has no car; it is left out of the profile");
            continue;
        }
        catalogueOrder.push_back(d->carId);
        // Records live as long as the process: a later Load must not undo upgrades made
        // since the first one.
        if (playerDataList.contains(d->carId))
            continue;
        const std::string k = CarIDName(d->carId);
        const std::int32_t acc = ReadInt(store, k + PACC, d->acceleration);
        const std::int32_t spd = ReadInt(store, k + PMS, d->speed);
        const std::int32_t res = ReadInt(store, k + PRES, d->resistance);
        const std::int32_t nitro = ReadInt(store, k + NITRO_SPEED, d->nitroSpeed);
        const std::int32_t grip = ReadInt(store, k + GRIP, d->grip);
        const bool owned = ReadInt(store, k + OWNED, 0) == 1 || entry.cost == 0;
        std::vector<bool> colours;
        std::vector<bool> stickers;
        std::vector<bool> rims;
        if (store != nullptr) {
            colours = PlayerPrefz::GetBoolArray(k + CAR_COLOR, false, CLR_COUNT);
            stickers = PlayerPrefz::GetBoolArray(k + CAR_STICKER, false, STICKER_COUNT);
            rims = PlayerPrefz::GetBoolArray(k + CAR_RIM, false, RIM_COUNT);
        }
        const std::int32_t clr = ReadInt(store, k + CURRENT_CLR, 0);
        const std::int32_t stk = ReadInt(store, k + CURRENT_STICKER, 0);
        const std::int32_t rim = ReadInt(store, k + CURRENT_RIM, 0);
        // The record pads the unlock lists to their full length.
        playerDataList.emplace(
            d->carId, PlayerCustomizeData(d->carId, acc, spd, res, nitro, grip, owned,
                                          d->maxAcceleration, d->maxSpeed, d->maxResistance,
                                          d->maxNitroSpeed, d->maxGrip, std::move(colours),
                                          std::move(stickers), std::move(rims), clr, stk, rim));
    }

    // World locks: free worlds are always open; a world bought with coins stays open once
    // its flag is stored; worlds the stored list does not reach follow their price.
    const bool stored = store != nullptr && store->HasKey(WORLD_LOCKED);
    std::vector<bool> flags;
    if (stored)
        flags = PlayerPrefz::GetBoolArray(WORLD_LOCKED);
    const std::size_t storedCount = flags.size();
    PadTo(flags, worldPrices.size(), false);
    for (std::size_t w = 0; w < worldPrices.size(); ++w) {
        const bool priced = worldPrices[w] > 0;
        flags[w] = w < storedCount ? (priced && flags[w]) : priced;
    }
    worldLockStatus = std::move(flags);

    gameModeScores = store != nullptr ? PlayerPrefz::GetIntArray(GAME_MODE_SCORES, 0, kScoredModes)
                                      : std::vector<std::int32_t>();
    PadTo(gameModeScores, static_cast<std::size_t>(kScoredModes), 0);

    SetCoins(ReadInt(store, _COINS, DEFAULT_COINS));
    _spinTicket = ReadInt(store, SPIN_TICKETS, DEFAULT_SPIN_TICKETS);
    SetLevelProgress(store != nullptr ? store->GetFloat(P_PROGRESS, DEFAULT_PROGRESS)
                                      : DEFAULT_PROGRESS);
    SetLevel(ReadInt(store, P_LEVEL, DEFAULT_LEVEL));
}

void PlayerDataPersistant::SaveGameData() {
    engine::PreferenceStore* store = StoreOrLog("save");
    if (store == nullptr)
        return;
    // The first catalogue car is the free starter: its purchase and stats are not written
    // here (its upgrades are stored the moment they are bought).
    for (std::size_t i = 1; i < catalogueOrder.size(); ++i) {
        const auto it = playerDataList.find(catalogueOrder[i]);
        if (it == playerDataList.end())
            continue;
        const PlayerCustomizeData& d = it->second;
        const std::string k = CarIDName(d.carId);
        WriteInt(store, k + PACC, d.acceleration);
        WriteInt(store, k + PMS, d.speed);
        WriteInt(store, k + PRES, d.resistance);
        WriteInt(store, k + NITRO_SPEED, d.nitroSpeed);
        WriteInt(store, k + GRIP, d.grip);
        PlayerPrefz::SetBool(k + OWNED, d.owned);
        PlayerPrefz::SetBoolArray(k + CAR_COLOR, d.clrs);
        PlayerPrefz::SetBoolArray(k + CAR_STICKER, d.sticker);
        PlayerPrefz::SetBoolArray(k + CAR_RIM, d.rims);
    }
    PlayerPrefz::SetBoolArray(WORLD_LOCKED, worldLockStatus);
    PlayerPrefz::SetIntArray(GAME_MODE_SCORES, gameModeScores);
    store->SetFloat(P_PROGRESS, _progressNextLevel);
    WriteInt(store, P_LEVEL, _level);
    WriteInt(store, _COINS, _coins);
    WriteInt(store, SPIN_TICKETS, _spinTicket);
    store->Save();
}

bool PlayerDataPersistant::CanAfford(float cost) const {
    return static_cast<double>(cost) <= static_cast<double>(_coins);
}

void PlayerDataPersistant::BuyItem(std::int32_t cost) {
    AddCoins(-static_cast<std::int64_t>(cost));
}

PlayerCustomizeData& PlayerDataPersistant::GetPlayerData(CarID carId) {
    auto it = playerDataList.find(carId);
    if (it == playerDataList.end()) {
        engine::log::Error("The profile has no record of car " + CarIDName(carId) +
                           "; a blank one is made");
        PlayerCustomizeData blank;
        blank.carId = carId;
        it = playerDataList.emplace(carId, std::move(blank)).first;
    }
    return it->second;
}

void PlayerDataPersistant::InitPlayerData(CarID carId) {
    PlayerCustomizeData& d = GetPlayerData(carId);
    d.acceleration = std::max(d.acceleration, 1);
    d.speed = std::max(d.speed, 1);
    d.resistance = std::max(d.resistance, 1);
    d.nitroSpeed = std::max(d.nitroSpeed, 1);
}

void PlayerDataPersistant::UpdateValues(const PlayerCustomizeData& pData) {
    PlayerCustomizeData& d = GetPlayerData(pData.carId);
    d.acceleration = pData.acceleration;
    d.speed = pData.speed;
    d.resistance = pData.resistance;
    d.nitroSpeed = pData.nitroSpeed;
    d.BuyCar();
}

std::int32_t PlayerDataPersistant::GetCarUpgradeValue(CarID carID, std::int32_t upgradeID) {
    return GetPlayerData(carID).GetStatAmountByIndex(upgradeID);
}

std::int32_t PlayerDataPersistant::GetMaxValue(CarID carID, std::int32_t upgradeID) {
    return GetPlayerData(carID).GetMaxAmountByIndex(upgradeID);
}

void PlayerDataPersistant::SetCarUpgradeValue(CarID carID, std::int32_t upgradeID,
                                              std::int32_t val) {
    const char* suffix = StatKey(upgradeID);
    if (suffix == nullptr)
        return;
    PlayerCustomizeData& d = GetPlayerData(carID);
    *StatField(d, upgradeID) = val;
    WriteInt(StoreOrLog("store an upgrade"), CarIDName(carID) + suffix, val);
}

bool PlayerDataPersistant::GetCustomizationStatus(CarID carID, CustomiztionType t,
                                                  std::int32_t arrInd) {
    return GetPlayerData(carID).GetCustomizationValueByIndex(t, arrInd);
}

void PlayerDataPersistant::SetCarCustomizationValue(CarID carID, CustomiztionType t,
                                                    std::int32_t index, bool owned) {
    PlayerCustomizeData& d = GetPlayerData(carID);
    std::vector<bool>& list = d.UnlockList(t);
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        engine::log::Error("Customisation item " + std::to_string(index) + " of car " +
                           CarIDName(carID) + " does not exist");
        return;
    }
    list[static_cast<std::size_t>(index)] = owned;
    engine::PreferenceStore* store = StoreOrLog("store a customisation");
    if (store == nullptr)
        return;
    PlayerPrefz::SetBoolArray(CarIDName(carID) + UnlockKey(t), list);
    store->Save();
}

void PlayerDataPersistant::SetCarCurrentCustomizationValue(CarID carID, CustomiztionType t,
                                                           std::int32_t index) {
    PlayerCustomizeData& d = GetPlayerData(carID);
    if (t == CustomiztionType::Sticker)
        d.currSticker = index;
    else if (t == CustomiztionType::Rim)
        d.currRim = index;
    else
        d.currClr = index;
    engine::PreferenceStore* store = StoreOrLog("store a customisation");
    if (store == nullptr)
        return;
    store->SetInt(CarIDName(carID) + CurrentKey(t), index);
    store->Save();
}

bool PlayerDataPersistant::IsWorldLocked(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= worldLockStatus.size()) {
        engine::log::Error("World " + std::to_string(index) +
                           " is not in the configuration; it counts as locked");
        return true;
    }
    return worldLockStatus[static_cast<std::size_t>(index)];
}

void PlayerDataPersistant::UnlockWorld(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= worldLockStatus.size()) {
        engine::log::Error("World " + std::to_string(index) +
                           " is not in the configuration; nothing to unlock");
        return;
    }
    worldLockStatus[static_cast<std::size_t>(index)] = false;
}

} // namespace game
