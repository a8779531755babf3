#pragma once
// A booster in the shop before a run: nitro, shield, start magnet, double coins, extra time.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

#include <cstdint>

namespace engine {
class Image;
class Text;
} // namespace engine

namespace game {

enum class BoosterType { Nitro = 0, Shield = 1, StartMagnet = 2, DoubleCoins = 3, ExtraTime = 4 };

/// One booster's shop item. Buying it spends its price from the player's coins and equips
/// it for the next run; an equipped booster shows its "purchased" mark instead of its buy
/// button. The display elements are set in the scene; any of them may be missing.
class Booster : public engine::Behaviour {
public:
    BoosterType type = BoosterType::Nitro;
    bool equipped = false;
    /// Price in coins.
    std::int32_t price = 250;
    engine::Ref<engine::SceneObject> buyBtn;
    /// The price label on the buy button.
    engine::Ref<engine::Text> ButtonPriceTf;
    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::SceneObject> purchasedImg;

    /// `purchasedImg` shown when equipped, `buyBtn` otherwise.
    void UpdatePurchaseStatus();
    /// The price on the button, and the status.
    void InitBooster();
    /// Equips the booster when the player has its price in coins; false (nothing spent)
    /// when already equipped or too dear.
    bool TryBuy();
    /// The buy button's action.
    void BuyBooster() { TryBuy(); }

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnEnable() override;
};

} // namespace game

template <>
struct engine::EnumNames<game::BoosterType> {
    static constexpr engine::EnumName<game::BoosterType> kNames[] = {
        {"Nitro", game::BoosterType::Nitro},
        {"Shield", game::BoosterType::Shield},
        {"StartMagnet", game::BoosterType::StartMagnet},
        {"DoubleCoins", game::BoosterType::DoubleCoins},
        {"ExtraTime", game::BoosterType::ExtraTime}};
};
