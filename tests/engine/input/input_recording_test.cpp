// Input recordings: the text round-trips exactly, damaged files are refused with one
// line, and a recorded run of a scene that reacts to input and random numbers replays to
// the very same final state.

#include "engine/core/log.hpp"
#include "engine/core/runner.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_driver.hpp"
#include "engine/input/input_recording.hpp"
#include "tests/support/scene_hash.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace {

using engine::InputEvent;
using engine::InputEventType;
using engine::InputRecording;
using ::testing::HasSubstr;

// The damage cases further down search this recording's text for exact pieces such as "e 16 1",
// "2147483647" and "end 3", so changing a value here can leave their edits with nothing to find.
InputRecording Sample() {
    InputRecording rec;
    rec.seed = 0xfeedface12345678ull;
    rec.scene = "Stunt 12";
    // The values are hard on a text format: an id at the top of the 32-bit signed range, and
    // fractions such as -0.1f and -1/7 that have no exact binary form and would expose rounding in
    // the text.
    const InputEvent first[] = {
        {InputEventType::KeyDown, static_cast<std::uint16_t>(engine::KeyCode::F12)},
        {InputEventType::TouchMove, 0, 2147483647, -0.1f, 1e-30f, 0},
        {InputEventType::Tilt, 0, 0, 0.3333333f, -1.0f / 7.0f, -0.98f},
    };
    rec.AddFrame(1.0 / 60.0, first);
    // A frame of zero length with no events is legal. It is written as "frame 0p+0 0", the line
    // that several damage cases edit.
    rec.AddFrame(0.0, {});
    const InputEvent third[] = {{InputEventType::AppPause, 1},
                                {InputEventType::ControllerAxisMove, 5, -3, 0.75f}};
    rec.AddFrame(0.0171234567891234, third);
    return rec;
}

TEST(InputRecordingTest, TheTextReadsBackToExactlyTheSameRecording) {
    const InputRecording rec = Sample();
    const std::string text = engine::FormatInputRecording(rec);
    std::string error;
    const auto back = engine::ParseInputRecording(text, error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(*back, rec) << "every bit of every float survives";

    // A recording with nothing set must survive too: no frames and an empty scene name are valid
    // content, not damage.
    InputRecording empty;
    const auto none = engine::ParseInputRecording(engine::FormatInputRecording(empty), error);
    ASSERT_TRUE(none.has_value()) << error;
    EXPECT_TRUE(none->frames.empty());
    EXPECT_TRUE(none->scene.empty());
}

// Replaces the first occurrence of `from` in the sample's text.
std::string Damaged(std::string_view from, std::string_view to) {
    std::string text = engine::FormatInputRecording(Sample());
    const std::size_t at = text.find(from);
    // A piece that is not found fails the test here without stopping it. The check below then
    // skips the edit, because replacing at npos would throw std::out_of_range.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(InputRecordingTest, DamagedTruncatedAndForeignTextsAreRefusedWithOneLine) {
    const std::string good = engine::FormatInputRecording(Sample());
    // Searching from the back finds the closing line. Cutting just before it leaves three complete
    // frames, so the missing end is the one thing wrong with that text.
    const std::size_t endLine = good.rfind("end ");
    // The tilt is the third event of the first frame. Cutting before it leaves a frame that
    // promises 3 events and has 2, and cutting six characters later leaves "e 10 0" without its
    // remaining fields.
    const std::size_t tiltLine = good.find("e 10 ");
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    // Floats are written in hexadecimal form, which the edits rely on. 1/60 starts with 1, so
    // "frame 1" finds the first frame and makes it negative, while 1p+40 is 2 to the 40th seconds,
    // far above the 3600 allowed. Replacing " 0\nframe" hits the empty second frame, which then
    // claims 2 events although another frame line follows.
    const Case cases[] = {
        {"empty", "", "line 1: not an input recording"},
        {"foreign", "{\"seed\": 3}\n", "not an input recording"},
        {"another version", Damaged("recording 1\n", "recording 2\n"), "version \"2\""},
        {"a bad seed", Damaged("seed ", "seed -"), "line 2: expected \"seed N\""},
        {"no scene line", Damaged("scene Stunt 12\n", ""), "line 3: expected \"scene NAME\""},
        {"no end line", good.substr(0, endLine), "without its \"end\" line (truncated)"},
        {"cut inside a frame", good.substr(0, tiltLine), "stops inside a frame"},
        {"cut mid-line", good.substr(0, tiltLine + 6), "expected \"e TYPE"},
        {"a wrong frame count", Damaged("end 3", "end 4"), "does not give the 3 frames"},
        {"more events claimed than follow", Damaged(" 0\nframe", " 2\nframe"), "expected \"e TYPE"},
        {"an unknown event type", Damaged("e 0 ", "e 99 "), "unknown event type 99"},
        {"a key beyond the last", Damaged("e 0 ", "e 0 9999 "), "expected \"e TYPE"},
        {"a code out of range", Damaged("e 16 1", "e 16 7"), "code 7 is out of range"},
        {"a float that is not one", Damaged("e 7 0 2147483647 -", "e 7 0 2147483647 x"),
         "expected \"e TYPE"},
        {"not a number", Damaged(" 0p+0 0p+0\nend", " nan 0p+0\nend"), "expected \"e TYPE"},
        {"a negative frame", Damaged("frame 1", "frame -1"), "0 to 3600 seconds"},
        {"an endless frame", Damaged("frame 0p+0 0", "frame 1p+40 0"), "0 to 3600 seconds"},
        {"too many events", Damaged("frame 0p+0 0", "frame 0p+0 4097"), "more than 4096 events"},
        {"doubled spaces", Damaged("frame ", "frame  "), "expected \"frame"},
        {"a control character in the scene", Damaged("Stunt", "St\x01unt"), "control character"},
        {"text after the end", good + "frame 0p+0 0\n", "text after the \"end\" line"},
        {"an id too large", Damaged("2147483647", "2147483648"), "expected \"e TYPE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that a message left by an earlier case cannot satisfy this
        // one.
        std::string error;
        const auto rec = engine::ParseInputRecording(c.text, error);
        EXPECT_FALSE(rec.has_value());
        EXPECT_THAT(error, HasSubstr(c.error));
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

TEST(InputRecordingTest, AMissingFileIsNamedInTheError) {
    std::string error;
    // No test here creates this name, so loading has to fail at opening the file, before there is
    // any text to parse.
    const auto path = std::filesystem::path(::testing::TempDir()) / "no-such-recording.txt";
    EXPECT_FALSE(engine::LoadInputRecording(path, error).has_value());
    EXPECT_THAT(error, HasSubstr("no-such-recording.txt"));
}

// --- a recorded run replays to the same state ---

// Steers with the axes and tilt, jumps to where a finger lands, throws out sparks on
// nitro and turns on pause, all seasoned with the engine's random numbers.
class Steerer : public engine::Behaviour {
protected:
    // One random number is drawn per physics step, so a replay with a different number of steps
    // would shift the random sequence for whatever follows. The Input service is used without a
    // null check, so an Input must exist on the engine before the run starts.
    void OnPhysicsStep() override {
        engine::Engine& e = GetEngine();
        const engine::Input& in = *e.GetService<engine::Input>();
        // Horizontal is asked for by name and Vertical by enum value, which brings both forms of
        // the axis call into the run.
        velocity.x += in.GetAxis("Horizontal") * 4 + in.Tilt().x * 2 + e.Rng().Range(-0.5f, 0.5f);
        velocity.z += in.GetAxis(engine::InputAxis::Vertical) * 3 + in.Throttle();
        engine::Transform& t = Object().GetTransform();
        t.SetPosition(t.Position() + velocity * e.GetTime().DeltaTime());
    }
    void OnFrame() override {
        engine::Engine& e = GetEngine();
        const engine::Input& in = *e.GetService<engine::Input>();
        // A new touch replaces the position that the physics steps built up: a finger at (640,
        // 360) puts the car at (6.4, 0, 3.6). Held and ended touches are passed over.
        for (const engine::Touch& touch : in.Touches())
            if (touch.phase == engine::TouchPhase::Began)
                Object().GetTransform().SetPosition(
                    {touch.position.x * 0.01f, 0, touch.position.y * 0.01f});
        // Sparks make the number of live objects depend on random numbers and on elapsed time, so
        // a replay that drifts in either is likely to end with a different scene.
        if (in.ActionPressed(engine::InputAction::Nitro)) {
            engine::SceneObject& spark = e.CreateObject("Spark", &Object());
            spark.GetTransform().SetLocalPosition(e.Rng().InsideUnitSphere());
            e.Destroy(spark, e.Rng().Range(0.1f, 2.0f));
        }
    }
    void OnAppPause(bool paused) override {
        if (paused)
            Object().GetTransform().Rotate({0, 45, 0});
    }

private:
    // Carried from step to step with no damping or reset, so an early difference in input keeps
    // moving the car apart until the end.
    engine::Vector3 velocity{};
};

using lanefire::test::SceneStateHash;

// Stays all zero when the recorder cannot be opened. The hash is overwritten after each frame, so
// what remains is the state after the last one.
struct RunResult {
    std::uint64_t hash = 0;
    std::uint64_t frames = 0;
    std::uint64_t fixedSteps = 0;
};

// Must stay above 130, or the scripted player never reaches its resume.
constexpr int kFrames = 240;

// A player at the keyboard and the screen: what they do each frame comes from their own
// random numbers, and so does how long each frame takes.
struct ScriptedPlayer {
    // Kept apart from the engine's generator. A replay has no player, so drawing from the engine
    // here would give the two runs different random sequences.
    engine::Random choices{99};
    int frame = 0;
    void Act(engine::InputDriver& drive) {
        using engine::KeyCode;
        const KeyCode keys[] = {KeyCode::Left, KeyCode::Right, KeyCode::Up, KeyCode::Space};
        for (KeyCode k : keys) {
            // A roll of 0 presses the key, 1 releases it, and the rest leave it alone, so keys
            // stay held over several frames. Presses of a held key and releases of a free one can
            // occur.
            const int roll = choices.Range(0, 12);
            if (roll == 0)
                drive.KeyDown(k);
            else if (roll == 1)
                drive.KeyUp(k);
        }
        // The lift is queued together with the press, at a different place, which does not matter
        // to the cars since they look at beginning touches. Braces evaluate left to right, so x is
        // drawn before y.
        if (choices.Range(0, 20) == 0)
            drive.TouchDown(1, {choices.Range(0.0f, 1280.0f), choices.Range(0.0f, 720.0f)})
                .TouchUp(1, {0, 0});
        if (choices.Range(0, 8) == 0)
            drive.Tilt({choices.Range(-0.5f, 0.5f), 0, -1});
        if (frame == 100)
            drive.AppPause(true);
        if (frame == 130)
            drive.AppPause(false);
        ++frame;
    }
    // Gives frames between about 8.3 and 33.3 milliseconds. It draws from the same generator as
    // Act, so the order in which the runner calls the two shapes the script.
    double FrameSeconds() { return choices.Range(0.5f, 2.0f) / 60.0; }
};

RunResult Record(const std::filesystem::path& file, std::uint64_t seed) {
    engine::Runner runner(
        engine::RunOptions{.frames = kFrames, .seed = seed, .frameTimeFromHooks = true});
    engine::Engine& e = runner.GetEngine();
    engine::Input input(e);
    engine::InputDriver drive(input);
    // The recording holds no objects, so Replay has to build the same five cars in the same order
    // for the hashes to be comparable.
    for (int i = 0; i < 5; ++i)
        e.CreateObject("Car").AddComponent<Steerer>();
    std::string error;
    auto recorder = engine::InputRecorder::Open(file, seed, "Test", error);
    // ASSERT macros need a function returning void, so a failed open is reported here and the
    // function then leaves with an empty result.
    EXPECT_NE(recorder, nullptr) << error;
    if (!recorder)
        return {};
    ScriptedPlayer player;
    RunResult result;
    // The first callback queues the player's events and returns true each time, leaving the frame
    // limit to end the run; the second supplies the frame's length. Both capture locals by
    // reference, so they must not be called after this function returns.
    engine::FrameHooks hooks = engine::RecordingHooks(
        input, *recorder,
        [&] {
            player.Act(drive);
            return true;
        },
        [&] { return player.FrameSeconds(); });
    hooks.afterFrame = [&] { result.hash = SceneStateHash(e); };
    runner.SetHooks(std::move(hooks));
    const engine::RunSummary summary = runner.Run();
    // Closing before returning matters because the caller loads the same file next. A failure to
    // finish writing shows up here.
    EXPECT_TRUE(recorder->Close(error)) << error;
    result.frames = summary.frames;
    result.fixedSteps = summary.fixedSteps;
    return result;
}

RunResult Replay(const InputRecording& recording) {
    // No frame limit is given: the run has to stop by itself when the recording runs out. The seed
    // comes from the recording, so changing it in a copy is enough to change the run.
    engine::Runner runner(engine::RunOptions{.seed = recording.seed, .frameTimeFromHooks = true});
    engine::Engine& e = runner.GetEngine();
    engine::Input input(e);
    for (int i = 0; i < 5; ++i)
        e.CreateObject("Car").AddComponent<Steerer>();
    RunResult result;
    // The hooks get their own copy of the recording, with no player or driver beside it. Events
    // and frame lengths both come from that copy.
    engine::FrameHooks hooks =
        engine::ReplayHooks(input, std::make_shared<InputRecording>(recording), nullptr);
    hooks.afterFrame = [&] { result.hash = SceneStateHash(e); };
    runner.SetHooks(std::move(hooks));
    const engine::RunSummary summary = runner.Run();
    result.frames = summary.frames;
    result.fixedSteps = summary.fixedSteps;
    return result;
}

TEST(InputRecordingTest, ARecordedRunReplaysToTheSameFinalState) {
    // Set up before the first run so that errors logged by any of the four runs reach the check at
    // the end.
    engine::LogCapture log;
    const auto file = std::filesystem::path(::testing::TempDir()) / "input_recording_replay.txt";
    const RunResult recorded = Record(file, 4242);
    std::string error;
    const auto recording = engine::LoadInputRecording(file, error);
    ASSERT_TRUE(recording.has_value()) << error;
    EXPECT_EQ(recording->seed, 4242u);
    EXPECT_EQ(recording->scene, "Test");
    ASSERT_EQ(recording->frames.size(), static_cast<std::size_t>(kFrames));

    const RunResult replayed = Replay(*recording);
    // Frame and step counts are compared before the hash, so a difference in timing can be told
    // apart from one in the scene's state.
    EXPECT_EQ(replayed.frames, recorded.frames) << "the replay ends with the recording";
    EXPECT_EQ(replayed.fixedSteps, recorded.fixedSteps) << "the recorded frame lengths came back";
    EXPECT_EQ(replayed.hash, recorded.hash);

    // The hash does react to the input: one key press fewer gives another end.
    InputRecording altered = *recording;
    bool dropped = false;
    for (InputEvent& ev : altered.events)
        if (!dropped && ev.type == InputEventType::KeyDown) {
            // The type is changed instead of erasing the event, so the list keeps its length and
            // the frames keep their share of it. The cars do not read the mouse wheel, which makes
            // this the same as a missing key press.
            ev.type = InputEventType::MouseWheel;
            dropped = true;
        }
    ASSERT_TRUE(dropped) << "the scripted player pressed no key";
    EXPECT_NE(Replay(altered).hash, recorded.hash);
    // And so does the seed.
    InputRecording reseeded = *recording;
    // Events and frame lengths stay as recorded here, so a different hash can come from the
    // engine's random numbers alone.
    ++reseeded.seed;
    EXPECT_NE(Replay(reseeded).hash, recorded.hash);
    EXPECT_TRUE(log.Errors().empty());
    std::filesystem::remove(file);
}

} // namespace
