#pragma once
// The stopwatch inside the high-speed and wrong-lane signs.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

namespace engine {
class Text;
}

namespace game {

class InGameUIPage;

/// Counts the seconds its sign has been up on the engine's clock (so slow motion slows it
/// and a pause stops it) and shows them "12.34". When the sign goes (or the whole display
/// closes) the stint is added to the in-race page's high-speed total (`highSpeed`) or to
/// its wrong-lane total.
class MiniTimer : public engine::Behaviour {
public:
    bool highSpeed = false;
    engine::Ref<engine::Text> timerText;
    /// The page whose totals it feeds; the nearest one above it when unset.
    engine::Ref<InGameUIPage> page;
    /// Seconds since the sign came up.
    float timer = 0.0f;

    float Seconds() const { return _sec; }
    /// Stores the value and shows it with two decimals.
    void SetSeconds(float value);

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnEnable() override;
    void OnFrame() override;
    void OnDisable() override;

private:
    float _sec = 0.0f;
};

} // namespace game
