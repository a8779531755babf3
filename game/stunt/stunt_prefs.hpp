#pragma once
// The stunt mode's keys in the preference store, all integers (a missing key reads 0).

#include <cstdint>
#include <string>
#include <string_view>

namespace game::stunt_prefs {

/// Index (0-based) of the level being played, or to be played next.
inline constexpr std::string_view kLevelNumber = "LevelNumber";
/// Highest unlocked level index: levels 0 up to it are playable. Only ever grows.
inline constexpr std::string_view kLocked = "Lockedd";
/// How many level scenes have been completed at least once.
inline constexpr std::string_view kLevelsCompleted = "LevelNumber50";
/// The star balance.
inline constexpr std::string_view kTotalStar = "TotalStar";
/// 1 from the start of a level other than the first until a level is completed.
inline constexpr std::string_view kSad = "Sad";
/// Index into the level's vehicle list of the vehicle to ride.
inline constexpr std::string_view kCarNumber = "CarNumber";
/// Index of the level scene the selection screen loads.
inline constexpr std::string_view kBgNumber = "bgNumber";
/// 1 when an advert is owed at the next scene start.
inline constexpr std::string_view kMyAd = "MyAd";
/// Level index + 1 of the last chosen level.
inline constexpr std::string_view kCurrentLevel = "CurrentLevel";
/// Set to 0 when a level's countdown ends.
inline constexpr std::string_view kOnce = "Once";
/// The first vehicle's ownership; the others follow its pattern ("BuyButton1", ...).
inline constexpr std::string_view kFirstVehicleOwned = "BuyButton0";

/// The levels: "Stunt 0" … "Stunt 48".
inline constexpr std::int32_t kLevelCount = 49;
inline constexpr std::string_view kLevelScenePrefix = "Stunt ";

/// "L" and the index: 1 once that level index has been completed.
inline std::string LevelDoneKey(std::int32_t level) {
    // Appended, not "L" + ...: GCC 12 at -O3 warns falsely about the operator's copy.
    std::string key = "L";
    key += std::to_string(level);
    return key;
}
/// The scene name of a level index.
inline std::string LevelScene(std::int32_t level) {
    std::string name(kLevelScenePrefix);
    name += std::to_string(level);
    return name;
}

/// A value of the store (the engine's PreferenceStore service); 0 without one.
std::int32_t Get(std::string_view key);
/// Writes a value; nothing without a store.
void Set(std::string_view key, std::int32_t value);

} // namespace game::stunt_prefs
