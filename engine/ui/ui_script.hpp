#pragma once
// Interface scripts: a small text format of steps that drive the running game like a
// player (click, keys, controller buttons, waits) and check what it shows, one step a
// line. The executable runs one with `lanefire --script FILE`; docs/ui_scripts.md
// describes the format.
//
//   # the options popup opens and closes
//   click text:Options
//   wait-for 2 text:Quality
//   press Escape
//   expect-not text:Quality
//   expect-pref INPUT_MODE 2
//   screenshot options.png

#include "engine/input/input_event.hpp"
#include "engine/math/vector2.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class SceneObject;

/// One step of a script, as parsed.
struct UiScriptStep {
    enum class Kind {
        Click,      // a mouse click on a target
        Tap,        // a touch on a target
        Press,      // a key pressed and released
        Button,     // a controller button pressed and released
        Wait,       // `seconds` pass
        WaitFor,    // until the target shows, at most `seconds`
        Expect,     // the target shows now
        ExpectNot,  // the target does not show now
        ExpectPref, // the store holds `value` under `key`
        Screenshot, // a picture of the coming frame goes to `file`
        Number,     // the number the target shows compares with `value` or a stored one
        Autopilot,  // the host's driver takes the wheel (`on`) or hands it back
    };
    /// How a Number step compares.
    enum class Compare { Equal, Above, Below };
    Kind kind = Kind::Wait;
    /// 1-based line in the file, and the line as written (trimmed).
    int line = 0;
    std::string source;
    /// An object path ("UIManager/Menus/Play") or "text:" followed by the text shown.
    std::string target;
    KeyCode key = KeyCode::None;
    ControllerButton button = ControllerButton::South;
    double seconds = 0.0;
    std::string prefKey;
    std::string value;
    std::string file;
    Compare compare = Compare::Equal;
    /// Number: compare with the integer stored under `prefKey` when it is not empty, else
    /// with `number`.
    long long number = 0;
    bool on = false;
};

struct UiScript {
    std::vector<UiScriptStep> steps;
};

/// Parses a script. False, with `error` naming the line ("line 3: `wait soon`: the seconds
/// must be a number from 0 to 3600"), at the first bad line.
bool ParseUiScript(std::string_view source, UiScript& out, std::string& error);

/// What the executable lends a running script: pictures. Empty functions (a headless
/// run): screenshot steps are skipped with an information line.
struct UiScriptHost {
    /// Asks for a picture of the coming frame in `file`.
    std::function<void(const std::string& file)> requestScreenshot;
    /// After that frame: whether it was written (else `error` says why).
    std::function<bool(std::string& error)> screenshotWritten;
    /// Gives the wheel of the runs now going and the ones started after to the game's own
    /// driver, or gives it back. Empty: autopilot steps fail.
    std::function<bool(bool on, std::string& error)> setAutopilot;
};

/// Runs a script over an engine, one call per frame, before the frame: it queues that
/// frame's input, checks what the last frame showed and moves on to the next step when
/// the current one is done. The first step runs before the second frame, once the scene
/// has started.
class UiScriptRunner {
public:
    enum class Status { Running, Passed, Failed };

    /// Longest wait a step may ask for, in seconds.
    static constexpr double kMaxSeconds = 3600.0;
    /// How long wait-for waits when the script does not say.
    static constexpr double kDefaultTimeout = 10.0;

    UiScriptRunner(Engine& engine, UiScript script, UiScriptHost host = {});

    /// Call before every frame. Once it returns Passed or Failed the run should end.
    Status BeforeFrame();
    /// The run ended before the script did (a frame limit, a quit): fails the step being
    /// run, if any.
    void RunEnded();
    Status CurrentStatus() const { return status_; }
    /// "line 12: `click text:Garage`: nothing shows the text \"Garage\"" once failed.
    const std::string& Failure() const { return failure_; }
    /// The step being run (the step count once passed).
    std::size_t StepIndex() const { return index_; }

    /// The object a target names, if it shows: a path to an active object, or a text
    /// shown by an active, enabled label; of several, the first one a press at its middle
    /// would reach. Null otherwise, with `why`.
    static SceneObject* FindTarget(Engine& engine, std::string_view target, bool mustBePressable,
                                   std::string& why);

private:
    bool Step(const UiScriptStep& step, bool& done);
    void Fail(const UiScriptStep& step, std::string_view why);
    bool PointAt(const UiScriptStep& step, Vector2& at);
    double Now() const;

    Engine& engine_;
    UiScript script_;
    UiScriptHost host_;
    std::size_t index_ = 0;
    int phase_ = 0;
    double stepStart_ = -1.0;
    Vector2 held_;
    bool controllerAdded_ = false;
    bool firstFrameDone_ = false;
    Status status_ = Status::Running;
    std::string failure_;
};

} // namespace engine
