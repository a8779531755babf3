#pragma once
// What the tween tests share: a fixture with a tween system beside the engine, and a
// small behaviour that answers the calls tweens make and writes down what it got.

#include "engine/core/behaviour.hpp"
#include "engine/core/component_type.hpp"
#include "engine/tween/tween_system.hpp"
#include "tests/support/engine_fixture.hpp"

#include <functional>
#include <string>
#include <vector>

namespace lanefire::test {

/// Answers "Done" (no argument), "DoneWith" (an int) and "OnValue" (a float), noting each
/// call in `calls` and running `onCall` (with the call's name) afterwards.
class TweenProbe : public engine::Behaviour {
public:
    std::vector<std::string> calls;
    std::vector<float> values;
    std::function<void(const std::string&)> onCall;

    static void Describe(engine::TypeBuilder& t) {
        t.Message<&TweenProbe::Done>("Done")
            .Message<&TweenProbe::DoneWith>("DoneWith")
            .Message<&TweenProbe::OnValue>("OnValue");
    }
    void Done() { Note("Done"); }
    void DoneWith(int n) { Note("DoneWith " + std::to_string(n)); }
    void OnValue(float v) {
        values.push_back(v);
        Note("OnValue");
    }

private:
    void Note(const std::string& what) {
        calls.push_back(what);
        if (onCall)
            onCall(what);
    }
};

class TweenTest : public EngineTest {
protected:
    engine::TweenSystem tweens{engine};

    /// Options for a linear run of `seconds`.
    static engine::TweenOptions Linear(float seconds,
                                       engine::LoopType loop = engine::LoopType::None) {
        engine::TweenOptions o;
        o.duration = seconds;
        o.ease = engine::EaseType::Linear;
        o.loop = loop;
        return o;
    }
    /// Frames of exactly 1/8 s, so linear progress comes out exact in binary.
    void StepEighths(int frames = 1) { Step(frames, 0.125); }
};

} // namespace lanefire::test
