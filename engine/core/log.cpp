#include "engine/core/log.hpp"

#include <cstdio>

namespace engine {
namespace {

void ConsoleSink(LogLevel level, std::string_view line) {
    std::FILE* out = level == LogLevel::Error ? stderr : stdout;
    std::fprintf(out, "%s%.*s\n", level == LogLevel::Error ? "error: " : "",
                 static_cast<int>(line.size()), line.data());
    if (level == LogLevel::Error)
        std::fflush(out);
}

struct LogState {
    LogSink sink = ConsoleSink;
    std::size_t errors = 0;
};

LogState& State() {
    static LogState state;
    return state;
}

void Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    if (level == LogLevel::Error)
        ++s.errors;
    s.sink(level, line);
}

} // namespace

namespace log {

void Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Error(std::string_view line) {
    Write(LogLevel::Error, line);
}

LogSink SetSink(LogSink sink) {
    LogSink previous = std::move(State().sink);
    State().sink = sink ? std::move(sink) : LogSink(ConsoleSink);
    return previous;
}

std::size_t ErrorCount() {
    return State().errors;
}

void detail::WriteFormatted(LogLevel level, fmt::string_view format, fmt::format_args args) {
    fmt::memory_buffer line;
    fmt::vformat_to(fmt::appender(line), format, args);
    Write(level, std::string_view(line.data(), line.size()));
}

} // namespace log

LogCapture::LogCapture(bool echo)
    : echo_(echo) {
    previous_ = log::SetSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
        if (echo_ && previous_)
            previous_(level, text);
    });
}

LogCapture::~LogCapture() {
    log::SetSink(std::move(previous_));
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::vector<std::string> out;
    for (const Line& line : lines_)
        if (line.level == level)
            out.push_back(line.text);
    return out;
}

std::size_t LogCapture::Count(LogLevel level, std::string_view fragment) const {
    std::size_t n = 0;
    for (const Line& line : lines_)
        if (line.level == level && line.text.find(fragment) != std::string::npos)
            ++n;
    return n;
}

} // namespace engine
