#pragma once
// Input recordings: the real length of every frame of a run and the input events applied
// in it, so a run can be played back exactly (the format is in docs/input-recording.md).
// With the fixed physics step and the seeded random numbers, a replay reaches the same
// state as the run it was recorded from.

#include "engine/core/runner.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_event.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A recorded run.
struct InputRecording {
    /// The format version this build writes and reads.
    static constexpr int kVersion = 1;
    /// Most events one frame may hold in a file (more means a damaged file).
    static constexpr std::uint32_t kMaxEventsPerFrame = 4096;

    struct Frame {
        /// Real seconds the frame lasted.
        double realSeconds = 0;
        std::uint32_t firstEvent = 0;
        std::uint32_t eventCount = 0;
        friend bool operator==(const Frame&, const Frame&) = default;
    };

    /// The seed of the engine's random numbers in the recorded run.
    std::uint64_t seed = 0;
    /// The scene the run started in (may be empty).
    std::string scene;
    std::vector<Frame> frames;
    std::vector<InputEvent> events;

    /// Adds a frame with its events.
    void AddFrame(double realSeconds, std::span<const InputEvent> frameEvents);
    std::span<const InputEvent> EventsOf(const Frame& frame) const {
        return std::span<const InputEvent>(events).subspan(frame.firstEvent, frame.eventCount);
    }
    friend bool operator==(const InputRecording&, const InputRecording&) = default;
};

/// Reads a recording from text. A damaged, truncated or foreign text gives nullopt and
/// one line in `error` ("line 7: ..."); never a crash.
std::optional<InputRecording> ParseInputRecording(std::string_view text, std::string& error);
/// Reads a recording file; the error names the file.
std::optional<InputRecording> LoadInputRecording(const std::filesystem::path& path,
                                                 std::string& error);
/// The text of a recording (what InputRecorder writes, frame by frame).
std::string FormatInputRecording(const InputRecording& recording);

/// Writes a recording to a file while the run goes, one frame at a time; the closing line
/// that marks the file complete is written by Close (or the destructor).
class InputRecorder {
public:
    /// Null, with `error` set, when the file cannot be made.
    static std::unique_ptr<InputRecorder> Open(const std::filesystem::path& path,
                                               std::uint64_t seed, std::string_view scene,
                                               std::string& error);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Appends one frame.
    void AddFrame(double realSeconds, std::span<const InputEvent> events);
    /// Writes the closing line and closes the file; false, with `error`, if writing failed.
    bool Close(std::string& error);
    std::uint64_t Frames() const { return frames_; }

private:
    InputRecorder(std::FILE* file, std::filesystem::path path)
        : file_(file)
        , path_(std::move(path)) {}
    std::FILE* file_;
    std::filesystem::path path_;
    std::uint64_t frames_ = 0;
    // Reused between frames, so a long recording does not allocate once it has grown.
    std::string line_;
};

/// Runner hooks that record a run: before each frame `pump` (may be empty) queues the
/// devices' events; then `wallStep` gives the frame's real length, which is written with
/// the queued events and drives the engine's clock.
FrameHooks RecordingHooks(Input& input, InputRecorder& recorder, std::function<bool()> pump,
                          std::function<double()> wallStep);

/// Runner hooks that play a recording back: before each frame `pump` (may be empty) runs
/// for the window's own events (it must not queue device input), then the next recorded
/// frame's events are queued and its real length drives the clock. The run ends when the
/// recording does.
FrameHooks ReplayHooks(Input& input, std::shared_ptr<const InputRecording> recording,
                       std::function<bool()> pump);

} // namespace engine
