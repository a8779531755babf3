#pragma once
// The garage's stat rows: a row with its cost and plus button, and the bar it drives.

#include "engine/core/asset.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

#include <cstdint>

namespace engine {
class Image;
class Sprite;
class Text;
} // namespace engine

namespace game {

/// A stat's title and level bar.
class UILinkCarUpgradeItem : public engine::Behaviour {
public:
    engine::Ref<engine::Text> titleTxt;
    engine::Ref<engine::Image> progressBar;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
};

/// One stat of the selected car: its level, the price of the next level and the plus button
/// that buys it. The stat is the row's position among its siblings.
class UICarUpgradeItem : public engine::Behaviour {
public:
    /// Coins one level costs.
    static constexpr std::int32_t BASE_COST = 100;
    /// The bar is full at this level.
    static constexpr float kBarLevels = 10.0f;
    /// Titles by stat index.
    static constexpr const char* playerData[5] = {"Acceleration", "Max Speed", "Brake", "Nitro",
                                                  "Grip"};

    // --- set in the scene ---
    engine::Ref<engine::Text> titleTxt;
    engine::Ref<engine::Text> costText;
    engine::Ref<engine::Image> iconImg;
    engine::Ref<engine::SceneObject> maxText;
    engine::Ref<engine::SceneObject> addMore;
    engine::Ref<UILinkCarUpgradeItem> moreData;

    std::int32_t Id() const { return _id; }
    std::int32_t CurrentProgress() const { return _currProgress; }
    std::int32_t MaxProgress() const { return max_progress; }
    /// Stores the level and shows it: the bar, the cost label, the plus button below the
    /// maximum and the "MAX" label at or above it.
    void SetCurrentProgress(std::int32_t value);
    void SetProgress(std::int32_t value, std::int32_t max, bool owned,
                     const engine::AssetRef<engine::Sprite>& sp);
    /// The plus button: buys one level for the garage's selected car. Nothing for a car
    /// not owned or a stat at or above its maximum; short of coins, the purchase popup.
    void IncrementValue();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;

private:
    std::int32_t _id = 0;
    std::int32_t _currProgress = 0;
    std::int32_t max_progress = 0;
    bool _owned = false;
};

} // namespace game
