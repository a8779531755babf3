#pragma once
// One row of the results: what was counted, how much, and the coins it pays.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {
class Text;
}

namespace game {

/// A counter that runs a label from one whole number to another in a fixed time on the
/// engine's clock, one step per frame.
struct CountUp {
    static constexpr float kDuration = 1.2f;
    bool running = false;
    float elapsed = 0.0f;
    std::int64_t from = 0;
    std::int64_t to = 0;

    void Start(std::int64_t start, std::int64_t target) {
        running = true;
        elapsed = 0.0f;
        from = start;
        to = target;
    }
    /// Advances by `dt`; the value to show now. Stops at the target.
    std::int64_t Step(float dt);
};

/// A row of the results. Its place among its siblings (`id`) picks its title, its reward
/// per unit and the unit after its count.
class GameOverItem : public engine::Behaviour {
public:
    static constexpr std::array<std::string_view, 5> titles = {
        "Distance", "Overtakes", "High Speed", "Coins Collected", "Wrong Lane"};
    static constexpr std::array<float, 5> reward = {0.25f, 1.0f, 0.25f, 1.0f, 0.1f};
    static constexpr std::array<std::string_view, 5> postFix = {"(Meter)", "", "(Sec)", "",
                                                                "(Sec)"};

    engine::Ref<engine::Text> titleItem;
    engine::Ref<engine::Text> ItemCountText;
    engine::Ref<engine::Text> currencyCountText;
    std::int32_t score = 0;
    /// The row's coin reward.
    std::int32_t currency = 0;

    /// The row's place among its siblings, 0 to 4 (clamped).
    std::size_t id() const;
    void SetValue(std::int32_t count);
    /// Shows or hides the row first.
    void SetValue(bool active, std::int32_t count);

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    CountUp countUp_;
};

} // namespace game
