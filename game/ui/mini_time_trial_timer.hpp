#pragma once
// The sign shown while the car is on a road timer sheet.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/color.hpp"

namespace engine {
class Image;
class Text;
} // namespace engine

namespace game {

class InGameUIPage;

/// Shown while the car drives over a road timer sheet: green and "+5 s" on a sheet that
/// adds time, red and "-5 s" on one that takes it. Writing `timer` adds that many seconds
/// to the run's timer (or takes them); the sign writes 0 when it comes up, then the sheet's
/// `secondsPerSheet` once, so each sheet changes the timer once however long the car stays.
class MiniTimeTrialTimer : public engine::Behaviour {
public:
    engine::Ref<engine::Image> img;
    engine::Ref<engine::Text> label;
    engine::Color clrPos{0.243f, 0.812f, 0.447f, 1.0f};
    engine::Color clrNeg{1.0f, 0.333f, 0.4f, 1.0f};
    /// Seconds one sheet adds or takes.
    float secondsPerSheet = 5.0f;
    /// The page that says which kind of sheet the car is on; the nearest above when unset.
    engine::Ref<InGameUIPage> page;

    float timer() const { return _sec; }
    /// Stores the value and adds it to the run's remaining time (takes it on a sheet that
    /// takes time); the session keeps the time at 0 or above.
    void Settimer(float value);

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnEnable() override;

private:
    bool Positive() const;
    float _sec = 0.0f;
};

} // namespace game
