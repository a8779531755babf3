// Fuzz entry point for input recordings (`lanefire --replay FILE`): any text is either
// refused with a reason or read whole; what was read writes back to a text that reads to
// the very same recording, and playing it into the Input service never crashes.
//
// Built two ways (fuzz/CMakeLists.txt): with libFuzzer under clang, and with corpus_main.cpp
// in every build, where ctest runs it over fuzz/corpus/input_recording.

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_recording.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_input_recording: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto rec = engine::ParseInputRecording(text, error);
    Check(rec.has_value() || (!error.empty() && error.find('\n') == std::string::npos),
          "a refused recording says why, in one line");
    if (!rec)
        return 0;

    const std::string again = engine::FormatInputRecording(*rec);
    const auto reread = engine::ParseInputRecording(again, error);
    Check(reread.has_value(), "a written recording reads back");
    Check(*reread == *rec, "write then read gives the same recording");

    // Play the first frames into an engine: whatever the events, input takes them.
    engine::ManualClock clock;
    engine::Engine engine(clock, rec->seed);
    engine::Input input(engine);
    const std::size_t frames = std::min<std::size_t>(rec->frames.size(), 64);
    for (std::size_t i = 0; i < frames; ++i) {
        for (const engine::InputEvent& e : rec->EventsOf(rec->frames[i]))
            input.Queue(e);
        clock.Advance(rec->frames[i].realSeconds);
        engine.RunFrame();
        Check(input.Touches().size() <= engine::Input::kMaxTouches, "touches stay bounded");
        const float h = input.GetAxis(engine::InputAxis::Horizontal);
        Check(h >= -1 && h <= 1, "axes stay in -1..1");
    }
    engine.Shutdown();
    return 0;
}
