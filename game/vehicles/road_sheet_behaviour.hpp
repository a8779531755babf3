#pragma once
// A road timer sheet: a glowing patch on the road that adds or takes time while the car is
// on it (the time trial only).

#include "engine/core/behaviour.hpp"

#include <cstdint>

namespace game {

/// Shows the in-race display's timer-sheet indicator while the player's car is on the
/// sheet, as adding time (`isPostive`) or taking it; the display counts the seconds. The
/// sheet goes back to the pool by itself once the car is 30 m past it ("road age hoa" in
/// the log). A sheet taken away under the car hides the indicator as the car leaving it
/// would. Message: "ResetSheet" (lane).
class RoadSheetBehaviour : public engine::Behaviour {
public:
    /// Once the car is this far past the sheet, the sheet is done with.
    static constexpr float kPassedDistance = 30.0f;

    /// The sheet adds time (true) or takes it (false); set in the scene.
    bool isPostive = true;

    /// x = the lane's position.
    void ResetSheet(std::int32_t lane);

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnFrame() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void Show(bool show);
    /// The player's car is on the sheet (the indicator is up).
    bool carOnSheet_ = false;
};

} // namespace game
