/*
 * Recordings are turned into line-based text and back, and connected to the runner's frame hooks.
 * Header and AppendFrame produce the text for both FormatInputRecording and InputRecorder, so the
 * two writers share one format, which Parser reads back strictly, stopping at the first bad line.
 * While recording, the hooks write each frame's length with the events pending at that moment; on
 * replay they queue those events again and return the same length. A change to the written text
 * needs a matching change in Parser and in the format version.
 */
#include "engine/input/input_recording.hpp"

#include "engine/core/log.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

// Must stay a single word: the parser splits the first line at spaces and compares its first word
// with this.
constexpr std::string_view kMagic = "lanefire-input-recording";
// A frame longer than this is not a frame of a game: the file is damaged.
constexpr double kMaxFrameSeconds = 3600.0;

// Hexadecimal digits hold a binary floating-point value exactly, so a replay gets the same bits,
// which rounded decimals might not give. There is no 0x prefix: 0.5 is written as 1p-1. The
// longest double needs about two dozen characters, well within the buffer.
void AppendHex(std::string& out, double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::hex);
    out.append(buf, r.ptr);
}
void AppendHex(std::string& out, float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::hex);
    out.append(buf, r.ptr);
}
template <class T>
void AppendInt(std::string& out, T v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// The event count comes before the events so the parser knows how many "e" lines to read. Half a
// second with one press of KeyCode::A gives "frame 1p-1 1", then "e 0 1 0" followed by three zeros
// in hex form.
void AppendFrame(std::string& out, double realSeconds, std::span<const InputEvent> events) {
    out += "frame ";
    AppendHex(out, realSeconds);
    out += ' ';
    AppendInt(out, events.size());
    out += '\n';
    for (const InputEvent& e : events) {
        out += "e ";
        AppendInt(out, static_cast<int>(e.type));
        out += ' ';
        AppendInt(out, e.code);
        out += ' ';
        AppendInt(out, e.id);
        for (float v : {e.x, e.y, e.z}) {
            out += ' ';
            AppendHex(out, v);
        }
        out += '\n';
    }
}

// The scene name is copied as it is, so it must hold no newline, which would split the header
// line.
std::string Header(std::uint64_t seed, std::string_view scene) {
    std::string out(kMagic);
    out += ' ';
    AppendInt(out, InputRecording::kVersion);
    out += "\nseed ";
    AppendInt(out, seed);
    out += "\nscene ";
    out += scene;
    out += '\n';
    return out;
}

// Splits one line into space-separated words; false when there are more than `max`.
bool Split(std::string_view line, std::string_view* words, std::size_t max, std::size_t& count) {
    count = 0;
    // An empty line skips the loop and succeeds with count 0, so callers must check the count
    // before using any word. The words are views into the line, not copies.
    while (!line.empty()) {
        const std::size_t end = line.find(' ');
        const std::string_view word = line.substr(0, end);
        if (word.empty() || count == max)
            return false; // doubled spaces or too many words
        words[count++] = word;
        if (end == std::string_view::npos)
            break;
        line.remove_prefix(end + 1);
        if (line.empty())
            return false; // a trailing space
    }
    return true;
}

// The whole word must be the number: "12x" fails because parsing stops at x, and a value too large
// for T fails through r.ec.
template <class T>
bool ParseInt(std::string_view s, T& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// from_chars also accepts "inf" and "nan"; the isfinite test keeps them out of frame lengths and
// event values.
template <class T>
bool ParseHex(std::string_view s, T& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::hex);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// The highest valid code of each event type (0 where the code is unused).
std::uint16_t MaxCode(InputEventType type) {
    // Count is one past the last value, so three mouse buttons give a highest code of 2. A new
    // event type that uses code needs a case here, or the parser refuses its codes above 0.
    switch (type) {
    case InputEventType::KeyDown:
    case InputEventType::KeyUp:
        return static_cast<std::uint16_t>(KeyCode::Count) - 1;
    case InputEventType::MouseDown:
    case InputEventType::MouseUp:
        return static_cast<std::uint16_t>(MouseButton::Count) - 1;
    case InputEventType::ControllerAxisMove:
        return static_cast<std::uint16_t>(ControllerAxis::Count) - 1;
    case InputEventType::ControllerDown:
    case InputEventType::ControllerUp:
        return static_cast<std::uint16_t>(ControllerButton::Count) - 1;
    case InputEventType::AppPause:
    case InputEventType::AppFocus:
        return 1;
    default:
        return 0;
    }
}

// Reads forward through the text once; Run uses up the input, so a Parser serves for one call.
class Parser {
public:
    explicit Parser(std::string_view text)
        : rest_(text) {}

    std::optional<InputRecording> Run(std::string& error) {
        InputRecording rec;
        // Must hold at least as many words as the largest limit given to Split, which is 7 for an
        // event line.
        std::string_view w[8];
        std::size_t n = 0;
        std::string_view line;
        // The order of the tests matters: n is checked before the words, since a short line leaves
        // later entries unset or stale.
        if (!NextLine(line) || !Split(line, w, 2, n) || n != 2 || w[0] != kMagic)
            return Fail(error, "not an input recording (the first line is not \"" +
                                   std::string(kMagic) + " VERSION\")");
        int version = 0;
        if (!ParseInt(w[1], version) || version != InputRecording::kVersion)
            return Fail(error, "recording format version \"" + std::string(w[1]) +
                                   "\" is not the one this build reads (" +
                                   std::to_string(InputRecording::kVersion) + ")");
        if (!NextLine(line) || !Split(line, w, 2, n) || n != 2 || w[0] != "seed" ||
            !ParseInt(w[1], rec.seed))
            return Fail(error, "expected \"seed N\"");
        if (!NextLine(line) || !line.starts_with("scene "))
            return Fail(error, "expected \"scene NAME\"");
        // Everything after "scene " is the name, taken without Split, so it may contain spaces or
        // be empty.
        rec.scene = std::string(line.substr(6));
        // The cast to unsigned char matters: where char is signed, the bytes of non-ASCII UTF-8
        // letters would be negative and look like control characters.
        for (char c : rec.scene)
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail(error, "the scene name holds a control character");

        while (true) {
            if (!NextLine(line))
                return Fail(error, "the recording stops after " +
                                       std::to_string(rec.frames.size()) +
                                       " frames without its \"end\" line (truncated)");
            if (!Split(line, w, 3, n) || n < 2)
                return Fail(error, "expected \"frame SECONDS EVENTS\" or \"end FRAMES\"");
            // The stated total must match the frames read, which catches whole frames lost from
            // the middle of a file.
            if (w[0] == "end") {
                std::uint64_t frames = 0;
                if (n != 2 || !ParseInt(w[1], frames) || frames != rec.frames.size())
                    return Fail(error, "the \"end\" line does not give the " +
                                           std::to_string(rec.frames.size()) +
                                           " frames the recording holds");
                break;
            }
            double seconds = 0;
            std::uint32_t count = 0;
            if (w[0] != "frame" || n != 3 || !ParseHex(w[1], seconds) || !ParseInt(w[2], count))
                return Fail(error, "expected \"frame SECONDS EVENTS\" or \"end FRAMES\"");
            if (seconds < 0 || seconds > kMaxFrameSeconds)
                return Fail(error, "a frame's length must be 0 to 3600 seconds");
            if (count > InputRecording::kMaxEventsPerFrame)
                return Fail(error, "more than " +
                                       std::to_string(InputRecording::kMaxEventsPerFrame) +
                                       " events in one frame");
            // firstEvent is the size of events before this frame's own are added. Frames with 2, 0
            // and 3 events start at 0, 2 and 2.
            rec.frames.push_back({seconds, static_cast<std::uint32_t>(rec.events.size()), count});
            for (std::uint32_t i = 0; i < count; ++i) {
                if (!NextLine(line))
                    return Fail(error, "the recording stops inside a frame (truncated)");
                InputEvent e;
                // Read as int so the range check comes before the cast to the 8-bit enum; 300 is
                // then reported as an unknown type.
                int type = 0;
                if (!Split(line, w, 7, n) || n != 7 || w[0] != "e" || !ParseInt(w[1], type) ||
                    !ParseInt(w[2], e.code) || !ParseInt(w[3], e.id) || !ParseHex(w[4], e.x) ||
                    !ParseHex(w[5], e.y) || !ParseHex(w[6], e.z))
                    return Fail(error, "expected \"e TYPE CODE ID X Y Z\"");
                if (type < 0 || type >= static_cast<int>(InputEventType::Count))
                    return Fail(error, "unknown event type " + std::to_string(type));
                e.type = static_cast<InputEventType>(type);
                if (e.code > MaxCode(e.type))
                    return Fail(error, "event code " + std::to_string(e.code) +
                                           " is out of range for event type " +
                                           std::to_string(type));
                rec.events.push_back(e);
            }
        }
        // One blank line after "end" is accepted; a second one, or any other text, is an error.
        if (NextLine(line) && !(line.empty() && rest_.empty()))
            return Fail(error, "text after the \"end\" line");
        return rec;
    }

private:
    bool NextLine(std::string_view& line) {
        if (done_)
            return false;
        // Counted before the line is looked for, so a recording cut short is reported at the line
        // that should have followed.
        ++lineNumber_;
        const std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos) {
            line = rest_;
            rest_ = {};
            done_ = true;
            // A last line with no newline is still a line; an empty one is the end.
            return !line.empty();
        }
        line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return true;
    }

    // Returns nullopt so that Run can set the message and leave in one statement.
    std::nullopt_t Fail(std::string& error, const std::string& what) {
        error = "line " + std::to_string(lineNumber_) + ": " + what;
        return std::nullopt;
    }

    // A view into the caller's text, which must stay alive while Run works.
    std::string_view rest_;
    std::size_t lineNumber_ = 0;
    bool done_ = false;
};

} // namespace

// The start index is taken before the insert, so it points at this frame's first event.
// frameEvents must not be a view into events itself, as the insert can move that storage.
void InputRecording::AddFrame(double realSeconds, std::span<const InputEvent> frameEvents) {
    frames.push_back({realSeconds, static_cast<std::uint32_t>(events.size()),
                      static_cast<std::uint32_t>(frameEvents.size())});
    events.insert(events.end(), frameEvents.begin(), frameEvents.end());
}

std::optional<InputRecording> ParseInputRecording(std::string_view text, std::string& error) {
    return Parser(text).Run(error);
}

std::optional<InputRecording> LoadInputRecording(const std::filesystem::path& path,
                                                 std::string& error) {
    // Binary mode keeps the bytes as written, with no line-ending translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read input recording \"" + path.string() + "\"";
        return std::nullopt;
    }
    // The extra parentheses around the first iterator stop this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto rec = ParseInputRecording(text, error);
    if (!rec)
        error = "input recording \"" + path.string() + "\" " + error;
    return rec;
}

std::string FormatInputRecording(const InputRecording& rec) {
    std::string out = Header(rec.seed, rec.scene);
    for (const InputRecording::Frame& f : rec.frames)
        AppendFrame(out, f.realSeconds, rec.EventsOf(f));
    out += "end ";
    AppendInt(out, rec.frames.size());
    out += '\n';
    return out;
}

std::unique_ptr<InputRecorder> InputRecorder::Open(const std::filesystem::path& path,
                                                   std::uint64_t seed, std::string_view scene,
                                                   std::string& error) {
    // Checked before fopen, because mode "wb" empties an existing file; a refused name leaves it
    // untouched.
    for (char c : scene)
        if (static_cast<unsigned char>(c) < 0x20) {
            error = "cannot record: the scene name holds a control character";
            return nullptr;
        }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write input recording \"" + path.string() + "\"";
        return nullptr;
    }
    const std::string header = Header(seed, scene);
    // The result isn't checked here: a failed write sets the stream's error flag, which stays set
    // until Close reads it.
    std::fwrite(header.data(), 1, header.size(), file);
    // The constructor is private, so make_unique can't call it. The recorder owns the file from
    // here on.
    return std::unique_ptr<InputRecorder>(new InputRecorder(file, path));
}

// A destructor can't return the failure, so it is logged; call Close first to handle it in code.
InputRecorder::~InputRecorder() {
    std::string error;
    if (file_ && !Close(error))
        log::Error("{}", error);
}

// Does nothing after Close, and the frame count stays as it was.
void InputRecorder::AddFrame(double realSeconds, std::span<const InputEvent> events) {
    if (!file_)
        return;
    line_.clear();
    AppendFrame(line_, realSeconds, events);
    std::fwrite(line_.data(), 1, line_.size(), file_);
    ++frames_;
}

bool InputRecorder::Close(std::string& error) {
    if (!file_)
        return true;
    std::string tail = "end ";
    AppendInt(tail, frames_);
    tail += '\n';
    std::fwrite(tail.data(), 1, tail.size(), file_);
    // ferror has to be read before fclose ends the stream. fclose flushes buffered data and can
    // fail by itself, so both results count.
    const bool ok = std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    // Cleared on success and failure alike, so the destructor doesn't close the file a second
    // time.
    file_ = nullptr;
    if (!ok || !closed) {
        error = "writing input recording \"" + path_.string() + "\" failed";
        return false;
    }
    return true;
}

FrameHooks RecordingHooks(Input& input, InputRecorder& recorder, std::function<bool()> pump,
                          std::function<double()> wallStep) {
    FrameHooks hooks;
    hooks.beforeFrame = std::move(pump);
    // Input and recorder are captured by reference and must outlive the hooks. Pending is read
    // here, so this must run after the pump has queued the frame's events and before the engine
    // consumes them.
    hooks.frameSeconds = [&input, &recorder, wallStep = std::move(wallStep)] {
        const double seconds = wallStep();
        recorder.AddFrame(seconds, input.Pending());
        return seconds;
    };
    return hooks;
}

FrameHooks ReplayHooks(Input& input, std::shared_ptr<const InputRecording> recording,
                       std::function<bool()> pump) {
    // Both hooks share one State through a shared_ptr, so copies of the hooks advance the same
    // position, and the recording stays alive as long as they do.
    struct State {
        std::shared_ptr<const InputRecording> rec;
        std::size_t next = 0;
        double seconds = 0;
    };
    auto state = std::make_shared<State>(State{std::move(recording)});
    FrameHooks hooks;
    hooks.beforeFrame = [&input, state, pump = std::move(pump)] {
        // A pump that returns false ends the run before a recorded frame is used up.
        if (pump && !pump())
            return false;
        if (state->next >= state->rec->frames.size())
            return false;
        // With two recorded frames, the first two calls queue frames 0 and 1 and the third returns
        // false.
        const InputRecording::Frame& frame = state->rec->frames[state->next++];
        for (const InputEvent& e : state->rec->EventsOf(frame))
            input.Queue(e);
        // Stored for frameSeconds, which therefore has to be called after beforeFrame; before the
        // first frame it would return 0.
        state->seconds = frame.realSeconds;
        return true;
    };
    hooks.frameSeconds = [state] { return state->seconds; };
    return hooks;
}

} // namespace engine
