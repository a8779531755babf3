/*
 * Reads a text script of interface steps and plays it against a running engine, a frame at a time.
 * ParseUiScript turns the lines into UiScriptStep entries through ParseLine and stops at the first
 * one it cannot read. UiScriptRunner then works through them: BeforeFrame hands the current step
 * to Step, which sends input through InputDriver, looks for objects, compares stored values or
 * calls the host. The members index_, phase_ and stepStart_ carry a step over from one frame to
 * the next. Fail ends the script with the line and the reason, and RunEnded settles the result if
 * the run stops while the script is still going.
 */
#include "engine/ui/ui_script.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_driver.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace engine {

namespace {

// Marks a target given by the text it shows instead of by its object path. ParseLine refuses the
// bare prefix, and FindTarget chooses its way of searching by it, so both must share this one
// spelling.
constexpr std::string_view kTextPrefix = "text:";

// A script word and the enumerator it stands for, held as an int so that one type serves both the
// key and the button table. Each value must be cast back to the enum its own table was built from.
// Two names may share a value, as Enter and Return do.
struct Named {
    std::string_view name;
    int value;
};

// Key names as scripts write them.
constexpr std::array<Named, 26> kSpecialKeys = {{
    {"Left", static_cast<int>(KeyCode::Left)},
    {"Right", static_cast<int>(KeyCode::Right)},
    {"Up", static_cast<int>(KeyCode::Up)},
    {"Down", static_cast<int>(KeyCode::Down)},
    {"Space", static_cast<int>(KeyCode::Space)},
    {"Escape", static_cast<int>(KeyCode::Escape)},
    {"Return", static_cast<int>(KeyCode::Return)},
    {"Enter", static_cast<int>(KeyCode::Return)},
    {"Tab", static_cast<int>(KeyCode::Tab)},
    {"Backspace", static_cast<int>(KeyCode::Backspace)},
    {"LeftShift", static_cast<int>(KeyCode::LeftShift)},
    {"RightShift", static_cast<int>(KeyCode::RightShift)},
    {"LeftControl", static_cast<int>(KeyCode::LeftControl)},
    {"RightControl", static_cast<int>(KeyCode::RightControl)},
    {"LeftAlt", static_cast<int>(KeyCode::LeftAlt)},
    {"RightAlt", static_cast<int>(KeyCode::RightAlt)},
    {"Back", static_cast<int>(KeyCode::Back)},
    {"F1", static_cast<int>(KeyCode::F1)},
    {"F2", static_cast<int>(KeyCode::F2)},
    {"F3", static_cast<int>(KeyCode::F3)},
    {"F4", static_cast<int>(KeyCode::F4)},
    {"F5", static_cast<int>(KeyCode::F5)},
    {"F6", static_cast<int>(KeyCode::F6)},
    {"F10", static_cast<int>(KeyCode::F10)},
    {"F11", static_cast<int>(KeyCode::F11)},
    {"F12", static_cast<int>(KeyCode::F12)},
}};

// Controller buttons by position, and by the letters most pads print on them.
constexpr std::array<Named, 19> kButtons = {{
    {"South", static_cast<int>(ControllerButton::South)},
    {"A", static_cast<int>(ControllerButton::South)},
    {"East", static_cast<int>(ControllerButton::East)},
    {"B", static_cast<int>(ControllerButton::East)},
    {"West", static_cast<int>(ControllerButton::West)},
    {"X", static_cast<int>(ControllerButton::West)},
    {"North", static_cast<int>(ControllerButton::North)},
    {"Y", static_cast<int>(ControllerButton::North)},
    {"Back", static_cast<int>(ControllerButton::Back)},
    {"Guide", static_cast<int>(ControllerButton::Guide)},
    {"Start", static_cast<int>(ControllerButton::Start)},
    {"LeftStick", static_cast<int>(ControllerButton::LeftStick)},
    {"RightStick", static_cast<int>(ControllerButton::RightStick)},
    {"LeftShoulder", static_cast<int>(ControllerButton::LeftShoulder)},
    {"RightShoulder", static_cast<int>(ControllerButton::RightShoulder)},
    {"DpadUp", static_cast<int>(ControllerButton::DpadUp)},
    {"DpadDown", static_cast<int>(ControllerButton::DpadDown)},
    {"DpadLeft", static_cast<int>(ControllerButton::DpadLeft)},
    {"DpadRight", static_cast<int>(ControllerButton::DpadRight)},
}};

// Returns a view into the same characters, so the result lives no longer than the caller's buffer.
// Stripping '\r' lets scripts with Windows line endings parse like the others.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Splits off the first word.
std::string_view Word(std::string_view& rest) {
    // Trimming both before and after the word leaves `rest` empty when nothing but blanks follows.
    // ParseLine relies on that to refuse extra words. "wait-for  5 Menu/Play" gives "wait-for" and
    // leaves "5 Menu/Play".
    rest = Trim(rest);
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t')
        ++end;
    const std::string_view word = rest.substr(0, end);
    rest = Trim(rest.substr(end));
    return word;
}

// Accepts a finite number from 0 to kMaxSeconds and leaves `out` alone otherwise. The Float case
// of expect-pref uses it too, for the value written in the script.
bool ParseSeconds(std::string_view text, double& out) {
    if (text.empty())
        return false;
    // strtod needs a terminated string, which a view into the script does not give.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // The end check makes the whole word count, so "5s" is refused rather than read as 5. The
    // finite check is for words such as "nan" and "inf", which strtod accepts.
    if (end != copy.c_str() + copy.size() || !std::isfinite(value) || value < 0.0 ||
        value > UiScriptRunner::kMaxSeconds)
        return false;
    out = value;
    return true;
}

// Letters work in either case, but the longer names must match the table exactly: "Left" is found,
// "left" is not.
bool ParseKey(std::string_view name, KeyCode& out) {
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= 'A' && c <= 'Z') {
            // Counts on the letters following KeyCode::A in alphabetical order, as the digits
            // below must follow Digit0: 'C' gives A + 2.
            out = static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'A'));
            return true;
        }
        if (c >= 'a' && c <= 'z') {
            out = static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'a'));
            return true;
        }
        if (c >= '0' && c <= '9') {
            out = static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + (c - '0'));
            return true;
        }
    }
    for (const Named& k : kSpecialKeys)
        if (k.name == name) {
            out = static_cast<KeyCode>(k.value);
            return true;
        }
    return false;
}

bool ParseButton(std::string_view name, ControllerButton& out) {
    for (const Named& b : kButtons)
        if (b.name == name) {
            out = static_cast<ControllerButton>(b.value);
            return true;
        }
    return false;
}

std::string LineError(int line, std::string_view source, std::string_view why) {
    std::string out = "line ";
    out.append(std::to_string(line)).append(": `").append(source).append("`: ").append(why);
    return out;
}

// Fills `step` from one trimmed line that is neither blank nor a comment. On failure `why` holds
// the reason and `step` may be half filled, so the caller must drop it.
bool ParseLine(std::string_view text, int line, UiScriptStep& step, std::string& why) {
    std::string_view rest = text;
    const std::string_view command = Word(rest);
    using Kind = UiScriptStep::Kind;
    step.line = line;
    // A copy, so a step can still quote its line after the script's text is gone.
    step.source = std::string(text);
    // Takes whatever is left in `rest` as the target, spaces included, since paths and shown texts
    // may hold them. It captures `rest` by reference, so a command with other arguments must cut
    // them off before calling this.
    const auto needTarget = [&](Kind kind) {
        step.kind = kind;
        step.target = std::string(rest);
        if (step.target.empty() || step.target == kTextPrefix) {
            why = "name an object path or text:WHAT IT SHOWS";
            return false;
        }
        return true;
    };
    if (command == "click")
        return needTarget(Kind::Click);
    if (command == "tap")
        return needTarget(Kind::Tap);
    if (command == "expect")
        return needTarget(Kind::Expect);
    if (command == "expect-not")
        return needTarget(Kind::ExpectNot);
    if (command == "press") {
        step.kind = Kind::Press;
        const std::string_view name = Word(rest);
        // Word has already shortened `rest` here, so anything left is a second argument: "press A
        // B" is refused instead of pressing A alone.
        if (name.empty() || !rest.empty() || !ParseKey(name, step.key)) {
            why = "name one key: a letter, a digit, Left, Right, Up, Down, Space, Return, "
                  "Escape, Tab, Backspace, Back, LeftShift, F1 ...";
            return false;
        }
        return true;
    }
    if (command == "button") {
        step.kind = Kind::Button;
        const std::string_view name = Word(rest);
        if (name.empty() || !rest.empty() || !ParseButton(name, step.button)) {
            why = "name one controller button: South (A), East (B), West (X), North (Y), "
                  "Start, Back, DpadUp, DpadDown, DpadLeft, DpadRight, LeftShoulder, "
                  "RightShoulder";
            return false;
        }
        return true;
    }
    if (command == "wait") {
        step.kind = Kind::Wait;
        // The order matters: Word has to take the number off before `rest` is tested for
        // leftovers.
        if (!ParseSeconds(Word(rest), step.seconds) || !rest.empty()) {
            why = "the seconds must be a number from 0 to 3600";
            return false;
        }
        return true;
    }
    if (command == "wait-for") {
        step.kind = Kind::WaitFor;
        step.seconds = UiScriptRunner::kDefaultTimeout;
        // Looks at the first word through a copy, so `rest` still holds the full target when no
        // time limit was written.
        std::string_view after = rest;
        const std::string_view first = Word(after);
        double seconds = 0.0;
        // A leading digit means a time limit. "wait-for 5 Menu/Play" waits up to 5 seconds for
        // Menu/Play, while "wait-for Menu/Play" keeps the default. A target that itself starts
        // with a digit therefore needs a limit in front of it.
        if (!first.empty() && first.front() >= '0' && first.front() <= '9') {
            if (!ParseSeconds(first, seconds)) {
                why = "the time limit must be a number of seconds from 0 to 3600";
                return false;
            }
            step.seconds = seconds;
            rest = after;
        }
        return needTarget(Kind::WaitFor);
    }
    if (command == "expect-pref") {
        step.kind = Kind::ExpectPref;
        // The key is one word and the value is the rest of the line, so only the value can hold
        // spaces: "expect-pref car.name Red Fox" looks for "Red Fox" under car.name.
        step.prefKey = std::string(Word(rest));
        step.value = std::string(rest);
        if (step.prefKey.empty() || step.value.empty()) {
            why = "write the key, then the value it should hold";
            return false;
        }
        return true;
    }
    if (command == "expect-number") {
        // TARGET OP VALUE, read from the right: a path or a text may hold spaces.
        const std::size_t valueAt = rest.find_last_of(' ');
        // For "text:Lap 2 > 1" the last space gives the value "1" and leaves "text:Lap 2 >"; the
        // next one gives the operator ">" and leaves the target "text:Lap 2". Only spaces separate
        // here, not tabs. A missing part leaves the operator empty, which the chain below refuses.
        const std::string_view value =
            valueAt == std::string_view::npos ? rest : rest.substr(valueAt + 1);
        std::string_view head =
            valueAt == std::string_view::npos ? std::string_view() : Trim(rest.substr(0, valueAt));
        const std::size_t opAt = head.find_last_of(' ');
        const std::string_view op =
            opAt == std::string_view::npos ? std::string_view() : head.substr(opAt + 1);
        rest = opAt == std::string_view::npos ? std::string_view() : Trim(head.substr(0, opAt));
        if (op == "=")
            step.compare = UiScriptStep::Compare::Equal;
        else if (op == ">")
            step.compare = UiScriptStep::Compare::Above;
        else if (op == "<")
            step.compare = UiScriptStep::Compare::Below;
        else {
            why = "write the target, then =, > or <, then a whole number or pref:KEY";
            return false;
        }
        constexpr std::string_view kPref = "pref:";
        // A pref: value is kept as a key and looked up when the step runs, so it compares with
        // what the store holds at that moment. A bare "pref:" falls through to the number parser,
        // which refuses it.
        if (value.starts_with(kPref) && value.size() > kPref.size()) {
            step.prefKey = std::string(value.substr(kPref.size()));
        } else {
            const auto [end, ec] =
                std::from_chars(value.data(), value.data() + value.size(), step.number);
            // Both tests are needed: the error code catches a missing or too large number, and the
            // end pointer catches trailing characters, as in "12x".
            if (ec != std::errc() || end != value.data() + value.size()) {
                why = "compare with a whole number or pref:KEY";
                return false;
            }
        }
        return needTarget(Kind::Number);
    }
    if (command == "autopilot") {
        step.kind = Kind::Autopilot;
        const std::string_view state = Word(rest);
        if ((state != "on" && state != "off") || !rest.empty()) {
            why = "write autopilot on or autopilot off";
            return false;
        }
        step.on = state == "on";
        return true;
    }
    if (command == "screenshot") {
        step.kind = Kind::Screenshot;
        step.file = std::string(rest);
        if (step.file.empty()) {
            why = "name the picture's file";
            return false;
        }
        return true;
    }
    why = "no such step (the steps are click, tap, press, button, wait, wait-for, expect, "
          "expect-not, expect-pref, expect-number, autopilot, screenshot)";
    return false;
}

// The number a label shows: its first run of digits, group commas skipped ("Wallet
// 12,340" shows 12340), with a minus sign just before it.
bool ShownNumber(std::string_view text, long long& out) {
    const std::size_t first = text.find_first_of("0123456789");
    if (first == std::string_view::npos)
        return false;
    long long value = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // Checks before multiplying, so that adding even a 9 cannot overflow. A number too
            // long for the type makes the label count as showing none.
            if (value > (std::numeric_limits<long long>::max() - 9) / 10)
                return false;
            // Any character but a digit or a comma directly before a digit ends the number: "12,
            // 5" gives 12, "1,250" gives 1250 and "2.75" gives 2.
            value = value * 10 + (c - '0');
        } else if (!(c == ',' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9')) {
            break;
        }
    }
    // Only the character right before the first digit counts as the sign: "-50" gives -50, but
    // "-$50" gives 50.
    out = first > 0 && text[first - 1] == '-' ? -value : value;
    return true;
}

// Whether the top of what is under `at` belongs with `object`: the object itself, inside
// it, or around it (the button behind a label).
bool Reaches(Engine& engine, const SceneObject& object, Vector2 at) {
    // Without a UiSystem there is nothing to cast against, so no object counts as reachable.
    const UiSystem* ui = engine.GetService<UiSystem>();
    if (!ui)
        return false;
    std::vector<Graphic*> hits;
    ui->Raycast(at, hits);
    if (hits.empty())
        return false;
    // Only the first hit is asked about, since a press goes to the topmost target: an unrelated
    // panel on top makes this false even if `object` is also among the hits.
    const SceneObject& top = hits.front()->Object();
    return &top == &object || top.GetTransform().IsChildOf(object) ||
           object.GetTransform().IsChildOf(top);
}

// Finds the screen point where a press on `object` lands. It returns false and leaves `at` alone
// when the object has no RectTransform.
bool Middle(const SceneObject& object, Vector2& at) {
    const auto* rect = object.FindComponent<RectTransform>();
    if (!rect)
        return false;
    at = rect->LocalToScreen(rect->GetRect().Center());
    return true;
}

} // namespace

// Replaces what `out` held. On an error, the steps read before the bad line stay in it, so the
// caller must go by the return value. A script with only blanks and comments succeeds with no
// steps.
bool ParseUiScript(std::string_view source, UiScript& out, std::string& error) {
    out.steps.clear();
    int line = 0;
    // Blank and comment lines are counted too, so the number in an error matches the line in the
    // script.
    while (!source.empty() || line == 0) {
        ++line;
        const std::size_t end = source.find('\n');
        const std::string_view raw = source.substr(0, end);
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
        const std::string_view text = Trim(raw);
        if (text.empty() || text.front() == '#') {
            if (source.empty())
                break;
            continue;
        }
        UiScriptStep step;
        std::string why;
        if (!ParseLine(text, line, step, why)) {
            error = LineError(line, text, why);
            return false;
        }
        out.steps.push_back(std::move(step));
        if (source.empty())
            break;
    }
    return true;
}

UiScriptRunner::UiScriptRunner(Engine& engine, UiScript script, UiScriptHost host)
    : engine_(engine)
    , script_(std::move(script))
    , host_(std::move(host)) {}

double UiScriptRunner::Now() const {
    return engine_.GetTime().RealSinceStart();
}

// Finds the active object a step names, or returns null with the reason in `why`. With
// `mustBePressable` the object's middle must also be reachable by the pointer, which clicks and
// taps need and plain expectations do not.
SceneObject* UiScriptRunner::FindTarget(Engine& engine, std::string_view target,
                                        bool mustBePressable, std::string& why) {
    if (target.substr(0, kTextPrefix.size()) != kTextPrefix) {
        SceneObject* object = engine.Find(target);
        if (!object || !object->ActiveInHierarchy()) {
            why = "no active object at \"";
            why.append(target).append("\"");
            return nullptr;
        }
        Vector2 at;
        if (mustBePressable && (!Middle(*object, at) || !Reaches(engine, *object, at))) {
            std::string out(1, '"');
            out.append(target).append("\" cannot be pressed: something covers its middle");
            why = std::move(out);
            return nullptr;
        }
        return object;
    }
    // The whole text must be equal, not just contain the words: "text:Play" does not find a label
    // showing "Play again".
    const std::string_view wanted = target.substr(kTextPrefix.size());
    std::vector<Text*> texts;
    engine.FindComponents<Text>(texts);
    bool covered = false;
    // Several labels may show the same text. A covered one is passed over for the next match, and
    // `covered` only decides which message is given if none can be pressed.
    for (Text* text : texts) {
        if (!text->Enabled() || !text->Object().ActiveInHierarchy() || text->text != wanted)
            continue;
        Vector2 at;
        if (!mustBePressable)
            return &text->Object();
        if (Middle(text->Object(), at) && Reaches(engine, text->Object(), at))
            return &text->Object();
        covered = true;
    }
    why = covered ? "the text \"" : "nothing shows the text \"";
    why.append(wanted).append(covered ? "\" is covered by something else" : "\"");
    return nullptr;
}

// Leaving Running is what stops the script: BeforeFrame takes no further step, and RunEnded keeps
// this failure instead of writing its own.
void UiScriptRunner::Fail(const UiScriptStep& step, std::string_view why) {
    status_ = Status::Failed;
    failure_ = LineError(step.line, step.source, why);
}

// FindTarget checks the middle but returns only the object, so the point is worked out again here.
// On failure the step has already been failed and the caller only has to return.
bool UiScriptRunner::PointAt(const UiScriptStep& step, Vector2& at) {
    std::string why;
    SceneObject* object = FindTarget(engine_, step.target, true, why);
    if (!object || !Middle(*object, at)) {
        Fail(step, why.empty() ? std::string_view("it has no rectangle on the screen") : why);
        return false;
    }
    return true;
}

// Carries out one frame's share of a step. False means the step failed and Fail has recorded why;
// true with `done` unset means it must be called again next frame. phase_ is 0 on a step's first
// call and grows by one for each frame it goes on.
bool UiScriptRunner::Step(const UiScriptStep& step, bool& done) {
    using Kind = UiScriptStep::Kind;
    Input* input = engine_.GetService<Input>();
    done = false;
    switch (step.kind) {
    case Kind::Click:
    case Kind::Tap: {
        if (!input) {
            Fail(step, "the game has no input");
            return false;
        }
        InputDriver drive(*input);
        // The point lives in a member because the press and the release come in different calls.
        // The release uses the point of the press even if the object has moved since.
        Vector2& held = held_;
        // The press goes out before one frame and the release before the next, so the interface
        // gets a frame with the pointer down in between. Sending both at once would leave it no
        // such frame.
        if (phase_ == 0) {
            if (!PointAt(step, held))
                return false;
            if (step.kind == Kind::Tap)
                drive.TouchDown(0, held);
            else
                drive.MouseMove(held).MouseDown(MouseButton::Left, held);
        } else {
            if (step.kind == Kind::Tap)
                drive.TouchUp(0, held);
            else
                drive.MouseUp(MouseButton::Left, held);
            done = true;
        }
        return true;
    }
    case Kind::Press:
        if (!input) {
            Fail(step, "the game has no input");
            return false;
        }
        if (phase_ == 0) {
            InputDriver(*input).KeyDown(step.key);
        } else {
            InputDriver(*input).KeyUp(step.key);
            done = true;
        }
        return true;
    case Kind::Button:
        if (!input) {
            Fail(step, "the game has no input");
            return false;
        }
        // The controller is announced once per runner, before its first button event. Later button
        // steps reuse controller 0.
        if (!controllerAdded_) {
            InputDriver(*input).ControllerAdded(0);
            controllerAdded_ = true;
        }
        if (phase_ == 0) {
            InputDriver(*input).ControllerDown(0, step.button);
        } else {
            InputDriver(*input).ControllerUp(0, step.button);
            done = true;
        }
        return true;
    case Kind::Wait:
        // A "wait 2" begun at 10.0 ends on the first call at or after 12.0. The clock is only read
        // between frames, so the wait can run over by up to a frame.
        done = Now() - stepStart_ >= step.seconds;
        return true;
    case Kind::WaitFor: {
        std::string why;
        // The target is looked for before the clock is checked, so one that appears during a long
        // last frame still passes.
        if (FindTarget(engine_, step.target, false, why)) {
            done = true;
            return true;
        }
        if (Now() - stepStart_ > step.seconds) {
            std::string line = "still not there after ";
            char number[32];
            // Writes the shortest form of the limit, so 10 seconds reads "10" and not "10.000000".
            const auto [end, ec] = std::to_chars(number, number + sizeof number, step.seconds);
            line.append(number, ec == std::errc() ? end : number).append(" s: ").append(why);
            Fail(step, line);
            return false;
        }
        return true;
    }
    case Kind::Expect: {
        std::string why;
        // Looks once and does not wait. Something that takes several frames to appear needs a
        // wait-for step instead.
        if (!FindTarget(engine_, step.target, false, why)) {
            Fail(step, why);
            return false;
        }
        done = true;
        return true;
    }
    case Kind::ExpectNot: {
        std::string why;
        // An inactive object or a disabled label counts as not there, because FindTarget passes
        // over both. One that is merely covered still counts as showing.
        if (FindTarget(engine_, step.target, false, why)) {
            Fail(step, "it shows");
            return false;
        }
        done = true;
        return true;
    }
    case Kind::ExpectPref: {
        const auto* store = engine_.GetService<PreferenceStore>();
        if (!store) {
            Fail(step, "the game has no preference store");
            return false;
        }
        std::string held;
        // Every kind but None ends up as text in `held` for the comparison below, so whole numbers
        // must be written as std::to_string prints them: a stored 5 matches "5" but not "05".
        switch (store->Kind(step.prefKey)) {
        case PreferenceKind::None: {
            std::string why = "the store holds no \"";
            why.append(step.prefKey).append("\"");
            Fail(step, why);
            return false;
        }
        case PreferenceKind::Int:
            held = std::to_string(store->GetInt(step.prefKey));
            break;
        case PreferenceKind::Float: {
            double wanted = 0.0;
            const float value = store->GetFloat(step.prefKey);
            // Floats are compared as numbers with a small tolerance, because 0.8 has no exact
            // float form and its text would be "0.800000". A value ParseSeconds does not take is
            // compared as that six-decimal text instead.
            if (ParseSeconds(step.value, wanted) && std::abs(wanted - value) < 1e-4) {
                done = true;
                return true;
            }
            held = std::to_string(value);
            break;
        }
        case PreferenceKind::String:
            held = store->GetString(step.prefKey);
            break;
        }
        if (held != step.value) {
            std::string why = "the store holds ";
            why.append(held);
            Fail(step, why);
            return false;
        }
        done = true;
        return true;
    }
    case Kind::Number: {
        std::string why;
        const SceneObject* object = FindTarget(engine_, step.target, false, why);
        if (!object) {
            Fail(step, why);
            return false;
        }
        // The Text must sit on the target object itself; a label on a child is not searched for. A
        // text: target always meets this, since it was found through its Text.
        const auto* label = object->FindComponent<Text>();
        long long shown = 0;
        if (!label || !ShownNumber(label->text, shown)) {
            std::string line = "it shows no number";
            if (label)
                line.append(" (\"").append(label->text).append("\")");
            Fail(step, line);
            return false;
        }
        long long wanted = step.number;
        if (!step.prefKey.empty()) {
            const auto* store = engine_.GetService<PreferenceStore>();
            // The kind is checked first, so a missing key or one holding a float or string fails
            // the step instead of being compared.
            if (!store || store->Kind(step.prefKey) != PreferenceKind::Int) {
                std::string line = "the store holds no whole number under \"";
                line.append(step.prefKey).append("\"");
                Fail(step, line);
                return false;
            }
            wanted = store->GetInt(step.prefKey);
        }
        using Compare = UiScriptStep::Compare;
        // With "> 12000", a label showing "Wallet 12,340" holds, as 12340 is above 12000. Above
        // and Below are strict, so equal numbers fail both.
        const bool holds = step.compare == Compare::Equal   ? shown == wanted
                           : step.compare == Compare::Above ? shown > wanted
                                                            : shown < wanted;
        if (!holds) {
            std::string line = "it shows ";
            line.append(std::to_string(shown))
                .append(step.compare == Compare::Equal   ? ", not "
                        : step.compare == Compare::Above ? ", not above "
                                                         : ", not below ")
                .append(std::to_string(wanted));
            Fail(step, line);
            return false;
        }
        done = true;
        return true;
    }
    case Kind::Autopilot: {
        // The host's functions are optional. Without this one the step fails, whereas a screenshot
        // the host cannot take is logged and passed over, so the same script can run without a
        // display.
        if (!host_.setAutopilot) {
            Fail(step, "this run has no driver to hand the wheel to");
            return false;
        }
        std::string why;
        if (!host_.setAutopilot(step.on, why)) {
            Fail(step, why);
            return false;
        }
        done = true;
        return true;
    }
    case Kind::Screenshot:
        if (!host_.requestScreenshot) {
            if (phase_ == 0)
                log::Info("script line {}: no picture in a run without a display", step.line);
            done = true;
            return true;
        }
        if (phase_ == 0) {
            host_.requestScreenshot(step.file);
        } else {
            std::string why;
            // Asked one frame after the request, so that a frame has been run in between. A host
            // that gives no such check has its picture taken as written.
            if (host_.screenshotWritten && !host_.screenshotWritten(why)) {
                Fail(step, why);
                return false;
            }
            done = true;
        }
        return true;
    }
    return false;
}

// Call it before each frame and stop when the status is no longer Running. Steps that finish at
// once, such as expectations, follow each other within one call; a step that needs more time ends
// the call and is resumed in the next.
UiScriptRunner::Status UiScriptRunner::BeforeFrame() {
    // The first frame runs untouched: the scene's starts come first, as for a player.
    if (!firstFrameDone_) {
        firstFrameDone_ = true;
        return status_;
    }
    while (status_ == Status::Running) {
        // Passed is set on the pass after the last step. When that step ends its frame, as a click
        // does, this comes only with the next call.
        if (index_ >= script_.steps.size()) {
            status_ = Status::Passed;
            break;
        }
        const UiScriptStep& step = script_.steps[index_];
        // A negative start means the step has not been tried yet. It is set once, so the limits of
        // wait and wait-for count from the first try and not from each frame.
        if (phase_ == 0 && stepStart_ < 0.0)
            stepStart_ = Now();
        bool done = false;
        if (!Step(step, done))
            break;
        if (!done) {
            ++phase_;
            break; // the step goes on after this frame
        }
        // All three must be reset together: a phase_ left over from the last step would make the
        // next click send its release without a press.
        ++index_;
        phase_ = 0;
        stepStart_ = -1.0;
        // Input-driven steps end their frame here: what they did shows in the next frame.
        using Kind = UiScriptStep::Kind;
        if (step.kind == Kind::Click || step.kind == Kind::Tap || step.kind == Kind::Press ||
            step.kind == Kind::Button || step.kind == Kind::Screenshot)
            break;
    }
    return status_;
}

// Call it when the run stops, whatever the state; a result already reached is kept.
void UiScriptRunner::RunEnded() {
    if (status_ != Status::Running)
        return;
    // Covers a run that stops right after the last step, before another BeforeFrame could mark the
    // script as passed.
    if (index_ >= script_.steps.size()) {
        status_ = Status::Passed;
        return;
    }
    // The check above keeps index_ within the steps. The step blamed may be half done, such as a
    // click whose button is still down.
    Fail(script_.steps[index_], "the run ended before this step was done");
}

} // namespace engine
