#pragma once
// The player's profile: wallet, spin tickets, level, best scores, world locks and a record
// per car of the catalogue, kept in the engine's preference store (through PlayerPrefz).

#include "engine/prefs/preference_store.hpp"
#include "game/data/car_id.hpp"
#include "game/data/player_customize_data.hpp"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// A value the game uses while the store does not hold its key yet, and what it is.
struct StoredDefault {
    std::string_view key;
    engine::PreferenceValue value;
    std::string_view meaning;
};

/// A car of the garage's catalogue as the profile reads it. The catalogue itself, which
/// names the cars' components, belongs to the race session.
struct CatalogueCar {
    /// The car's starting record (its id, starting and maximum levels); null when the
    /// catalogue entry names no car.
    const PlayerCustomizeData* start = nullptr;
    std::string name;
    /// Price in coins; a car of price 0 is always owned.
    std::int32_t cost = 0;
};

/// The player's profile, one per process (Instance), made on first use.
///
/// Load reads the store; SaveGameData writes it back and flushes. Coins, tickets, level,
/// progress, best scores and world unlocks reach the store only through SaveGameData;
/// upgrades and customisations are written the moment they change.
class PlayerDataPersistant {
public:
    static constexpr std::int32_t RIM_COUNT = PlayerCustomizeData::RIM_COUNT;
    static constexpr std::int32_t CLR_COUNT = PlayerCustomizeData::CLR_COUNT;
    static constexpr std::int32_t STICKER_COUNT = PlayerCustomizeData::STICKER_COUNT;
    /// Progress that makes one level.
    static constexpr float NEXT_LEVEL = 250.0f;
    /// Best scores are kept for Single, Double and TimeTrial (index = GameMode value).
    static constexpr std::int32_t kScoredModes = 3;

    // Store keys. The per-car ones follow the car's prefix (CarIDName) with no separator.
    static constexpr const char* P_LEVEL = "P4LEVEL";
    static constexpr const char* P_PROGRESS = "P4PROGRESS";
    static constexpr const char* _COINS = "_COINS_";
    static constexpr const char* SPIN_TICKETS = "SPIN_TICKETS";
    static constexpr const char* WORLD_LOCKED = "WORLD_LOCKED_";
    static constexpr const char* GAME_MODE_SCORES = "GAME_MODE_SCORES";
    static constexpr const char* PACC = "_P_ACC";
    static constexpr const char* PMS = "_MAX_SPEED";
    static constexpr const char* PRES = "_P_RESISTANCE";
    static constexpr const char* NITRO_SPEED = "NITRO_SPEED";
    static constexpr const char* GRIP = "DAGRIP";
    static constexpr const char* OWNED = "CAR_OWNED";
    static constexpr const char* CAR_COLOR = "CAR_COLOR";
    static constexpr const char* CAR_STICKER = "STICKER";
    static constexpr const char* CAR_RIM = "CAR_RIM_";
    static constexpr const char* CURRENT_RIM = "CURRENT_RIM";
    static constexpr const char* CURRENT_CLR = "CURRENT_CLR";
    static constexpr const char* CURRENT_STICKER = "CURRENT_STICKER";

    // What a new player starts with, until the first save stores the real values.
    static constexpr std::int32_t DEFAULT_COINS = 1000;
    static constexpr std::int32_t DEFAULT_SPIN_TICKETS = 2;
    static constexpr std::int32_t DEFAULT_LEVEL = 1;
    static constexpr float DEFAULT_PROGRESS = 15.0f;

    /// The profile's single-value keys with the values Load falls back to, for tools that
    /// read the store (the prefs command). The per-car keys follow the car catalogue.
    static std::span<const StoredDefault> StoredDefaults();

    /// A blank profile (1000 coins, no records); the game uses Instance().
    PlayerDataPersistant();

    /// The process's profile.
    static PlayerDataPersistant& Instance();
    /// Drops the process's profile so the next Instance() makes a fresh one (tests, and a
    /// start over after the store was wiped).
    static void ResetInstance();

    std::int32_t Coins() const { return _coins; }
    /// Stores the value and refreshes the coin labels.
    void SetCoins(std::int32_t value);
    /// Adds (or with a negative amount takes) coins, saturating at the 32-bit limits.
    void AddCoins(std::int64_t amount);
    std::int32_t TicketSpin() const { return _spinTicket; }
    void SetTicketSpin(std::int32_t value) { _spinTicket = value; }
    std::int32_t BestMeters() const { return _bestMeters; }
    void SetBestMeters(std::int32_t value) { _bestMeters = value; }
    const std::map<CarID, PlayerCustomizeData>& CarList() const { return playerDataList; }
    float LevelProgress() const { return _progressNextLevel; }
    /// Stores the progress; at 250 or more it becomes 0 and the level goes up by one (any
    /// excess is dropped). Refreshes the level bar.
    void SetLevelProgress(float value);
    std::int32_t Level() const { return _level; }
    /// Stores the level and refreshes the level label.
    void SetLevel(std::int32_t value);

    /// Best total score per scored mode (3 entries).
    std::vector<std::int32_t>& GameModeScores() { return gameModeScores; }
    const std::vector<std::int32_t>& GameModeScores() const { return gameModeScores; }
    /// Lock flag per world of the configuration (true = locked).
    const std::vector<bool>& WorldLockStatus() const { return worldLockStatus; }

    /// Reads the profile for `catalogue` (garage order) and worlds priced `worldPrices`
    /// (unlock price in coins per world id). Records already held are kept as they are.
    void Load(std::span<const CatalogueCar> catalogue, std::span<const std::int32_t> worldPrices);
    /// Writes everything and flushes the store. The first catalogue car's ownership, stats
    /// and unlock lists are not written here.
    void SaveGameData();

    /// True when `cost` is at most the coin count.
    bool CanAfford(float cost) const;
    /// Takes `cost` coins with no check of its own (ask CanAfford first); saturates.
    void BuyItem(std::int32_t cost);

    /// The car's record. A car without one (not in the catalogue) gets a blank record with
    /// one error line.
    PlayerCustomizeData& GetPlayerData(CarID carId);
    /// Raises acceleration, speed, resistance and nitro speed to at least 1 (a car about to
    /// drive); grip is left alone.
    void InitPlayerData(CarID carId);
    /// On buying a car: copies acceleration, speed, resistance and nitro speed (not grip)
    /// from the catalogue record into the profile's record of that car, then buys it.
    void UpdateValues(const PlayerCustomizeData& pData);

    /// Stat level by index (1 to 4; anything else acceleration), clamped to 0..10.
    std::int32_t GetCarUpgradeValue(CarID carID, std::int32_t upgradeID);
    /// Maximum stat level, same indexing.
    std::int32_t GetMaxValue(CarID carID, std::int32_t upgradeID);
    /// Sets the stat of index 0 to 4 and writes its key (no flush); other indexes do
    /// nothing.
    void SetCarUpgradeValue(CarID carID, std::int32_t upgradeID, std::int32_t val);

    /// Whether item `arrInd` of kind `t` is unlocked.
    bool GetCustomizationStatus(CarID carID, CustomiztionType t, std::int32_t arrInd);
    /// Sets item `index` of kind `t` unlocked or not (the garage item's owned flag), writes
    /// the whole list and flushes. An index outside the list is refused with an error line.
    void SetCarCustomizationValue(CarID carID, CustomiztionType t, std::int32_t index, bool owned);
    /// Makes item `index` the chosen one of kind `t`, writes it and flushes.
    void SetCarCurrentCustomizationValue(CarID carID, CustomiztionType t, std::int32_t index);

    /// Whether world `index` is locked (an index outside the configuration is locked, with
    /// an error line).
    bool IsWorldLocked(std::int32_t index) const;
    bool IsWorldLockedByEnv(std::int32_t index) const { return IsWorldLocked(index); }
    /// Opens a world in memory; SaveGameData stores it and later loads keep it open.
    void UnlockWorld(std::int32_t index);

private:
    // The screen manager's coin labels, level bar and level label, when it exists.
    void RefreshCoinLabels() const;
    void RefreshLevelBar() const;
    void RefreshLevelLabel() const;

    std::map<CarID, PlayerCustomizeData> playerDataList;
    // Catalogue order of the last Load: SaveGameData writes all but the first.
    std::vector<CarID> catalogueOrder;
    std::int32_t _coins = DEFAULT_COINS;
    std::int32_t _spinTicket = 0;
    float _progressNextLevel = 0.0f;
    std::int32_t _level = 0;
    std::vector<bool> worldLockStatus;
    std::vector<std::int32_t> gameModeScores = std::vector<std::int32_t>(kScoredModes, 0);
    std::int32_t _bestMeters = 0;
};

} // namespace game
