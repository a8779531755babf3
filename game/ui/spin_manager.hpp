#pragma once
// The spin wheel: a strip of prize tiles that slides under a fixed pointer and stops on a
// prize paid in coins or spin tickets. A spin costs one ticket; a free ticket comes every
// 23 hours, more are bought for coins.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/math/color.hpp"
#include "game/data/reward_clock.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Image;
class Text;
} // namespace engine

namespace game {

enum class RewardType : std::int32_t { Coin = 0, Ticket = 1, Car = 2, Rim = 3 };

/// One prize of the strip (set in the scene).
struct RewardItem {
    engine::Color itemBgColor = engine::Color::White();
    std::int32_t amountOrID = 0;
    RewardType rewardType = RewardType::Coin;

    static void Describe(engine::TypeBuilder& b);
};

/// The prize reveal over a tile: its colour, icon and amount, and the animation it plays.
class EndRewardObject : public engine::Behaviour {
public:
    /// Seconds the reveal shows.
    static constexpr float kShowSeconds = 1.5f;
    engine::Ref<engine::Image> bgSpriteRend;
    engine::Ref<engine::Text> quantText;

    void AssignValues(engine::Color clr, std::int32_t val, RewardType type);
    void PlayAnim(const std::string& s);
    const std::string& LastAnim() const { return anim_; }
    /// The end of the reveal: the celebration stops and the reveal hides.
    void AnimEndCoin();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnFrame() override;

private:
    std::string anim_;
    float shownFor_ = -1.0f;
};

/// One tile of the strip.
class SpinPart : public engine::Behaviour {
public:
    engine::Ref<engine::Image> spRend;
    engine::Ref<engine::Text> valueText;
    engine::Ref<EndRewardObject> endRewardObj;
    RewardType rewardType = RewardType::Coin;

    std::int32_t rewardC() const { return _reward; }
    void SetRewardC(std::int32_t value);
    void SetValues(const RewardItem& value, float pos);
    void SetType_Count(const RewardItem& value);

    static void Describe(engine::TypeBuilder& b);

private:
    std::int32_t _reward = 0;
};

/// The moving strip: where it started and how far along its length it is.
class AnimationList : public engine::Behaviour {
public:
    /// Length of one row of tiles.
    float tileSizeX = 0.0f;
    /// The easing in use: 0 ease-out cubic, 1 ease-out quintic, 2 ease-in-out.
    std::int32_t animCurve = 0;
    static constexpr std::int32_t kCurves = 3;
    float newPosition = 0.0f;

    /// Fraction of the travel done at fraction `t` of the spin, for curve `curve`.
    static float Ease(std::int32_t curve, float t);
    /// Puts the strip `d` along (wrapped into one row length) to the left of its start.
    void MoveTo(float d);

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnStart() override;

private:
    float startX_ = 0.0f;
};

/// A peg by the pointer: it lights while a tile edge passes.
class PointCollider : public engine::Behaviour {
public:
    engine::Ref<engine::Image> sprite;
    engine::Color idle = engine::Color::White();
    engine::Color hit = engine::Color::White();

    void SetHit(bool on);

    static void Describe(engine::TypeBuilder& b);
};

class SpinManager : public engine::Behaviour {
public:
    static constexpr const char* TIMER_KEY = "TIMER_KEY";
    /// The free ticket the clock was wound back past (see RewardClock).
    static constexpr const char* TIMER_HOLD_KEY = "TIMER_KEY_HOLD";
    /// Seconds between free tickets.
    static constexpr std::int64_t kNextFreeTurn = 23 * 3600;
    static constexpr float kSpinSeconds = 2.0f;

    // --- set in the scene ---
    /// Whole strip lengths travelled per spin.
    std::int32_t speed = 3;
    std::int32_t spinCost = 300;
    std::vector<RewardItem> rewarItem;
    engine::Ref<engine::SceneObject> getMoreSpins;
    engine::Ref<engine::SceneObject> particleAnim;
    engine::Ref<AnimationList> listAnim;
    engine::Ref<engine::SceneObject> chunksParent;
    engine::Ref<SpinPart> tileTemplate;
    std::vector<engine::Ref<PointCollider>> pegs;
    float unitXSize = 220.0f;
    engine::Ref<engine::Text> ticketsText;
    engine::Ref<engine::Text> timerText;

    /// The tile under the pointer (its prize index).
    std::int32_t CurrentReward() const { return currentReward_; }
    bool Spinning() const { return spinning_; }
    std::int32_t PrizeCount() const { return static_cast<std::int32_t>(rewarItem.size()); }
    /// Seconds to the next free ticket (0 when one is due).
    std::int64_t RemainingSeconds() const { return remaining_; }

    void SetActive(bool v);
    void OnClickSpin();
    void OnClickBuySpin();
    void OnClickBack();
    void CloseGetMoreSpins();
    /// Spins so the strip stops with prize `index` under the pointer.
    void StartSpin(std::int32_t index);
    void RewardPlayer();
    void ResetSpin();
    void ActivateFreeSpin();
    /// The prize under the pointer with the strip `d` along.
    std::int32_t TileAt(float d) const;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    void CheckFreeTicket();
    void ShowCounts();

    std::vector<SpinPart*> chunkSlices;
    std::int32_t currentReward_ = 0;
    bool spinning_ = false;
    bool paid_ = true;
    float elapsed_ = 0.0f;
    float travel_ = 0.0f;
    std::int64_t remaining_ = 0;
    float sinceTimer_ = 0.0f;
    RewardClock ticketClock_;
};

} // namespace game

template <>
struct engine::EnumNames<game::RewardType> {
    static constexpr engine::EnumName<game::RewardType> kNames[] = {
        {"Coin", game::RewardType::Coin},
        {"Ticket", game::RewardType::Ticket},
        {"Car", game::RewardType::Car},
        {"Rim", game::RewardType::Rim},
    };
};
