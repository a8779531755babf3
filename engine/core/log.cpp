#include "engine/core/log.hpp"

#include "engine/core/clock.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kErrorPrefix = "error: ";

struct LogState {
    LogSink sink;
    std::size_t errors = 0;
    bool infoOnConsole = false;
    // The log file: its own buffer, so the first line written in a frame does not make
    // the C library allocate one; line-buffered, so a crash loses no finished line.
    std::FILE* file = nullptr;
    double fileOpened = 0;
    SteadyClock clock;
    char fileBuffer[8192];
};

LogState& State() {
    static LogState state;
    return state;
}

void ConsoleSink(LogLevel level, std::string_view line) {
    if (level == LogLevel::Info) {
        if (State().infoOnConsole)
            std::fprintf(stdout, "%.*s\n", static_cast<int>(line.size()), line.data());
        return;
    }
    std::fprintf(stderr, "%.*s%.*s\n", static_cast<int>(kErrorPrefix.size()), kErrorPrefix.data(),
                 static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

void WriteToFile(LogState& s, LogLevel level, std::string_view line) {
    // Seconds since the file was opened: real time for the reader, and no calendar
    // reads per line.
    char stamp[32];
    const auto made =
        fmt::format_to_n(stamp, sizeof stamp, "[{:9.3f}] ", s.clock.Now() - s.fileOpened);
    std::fwrite(stamp, 1, std::min(made.size, sizeof stamp), s.file);
    if (level == LogLevel::Error)
        std::fwrite(kErrorPrefix.data(), 1, kErrorPrefix.size(), s.file);
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fputc('\n', s.file);
}

void Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    if (level == LogLevel::Error)
        ++s.errors;
    if (s.file)
        WriteToFile(s, level, line);
    if (s.sink)
        s.sink(level, line);
    else
        ConsoleSink(level, line);
}

fs::path LogFileName(int run) {
    return run == 0 ? fs::path("lanefire.log")
                    : fs::path("lanefire." + std::to_string(run) + ".log");
}

// lanefire.log becomes lanefire.1.log and so on up to `keep`; the oldest goes. Oldest
// first, so each rename lands on a name just freed. A rename that fails leaves that file
// where it was: the run goes on, only that history is lost.
void RotateLogFiles(const fs::path& folder, int keep) {
    std::error_code ec;
    fs::remove(folder / LogFileName(keep), ec);
    for (int run = keep - 1; run >= 0; --run) {
        const fs::path from = folder / LogFileName(run);
        if (fs::exists(from, ec))
            fs::rename(from, folder / LogFileName(run + 1), ec);
    }
}

} // namespace

namespace log {

void Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Error(std::string_view line) {
    Write(LogLevel::Error, line);
}

namespace detail {

void WriteFormatted(LogLevel level, fmt::string_view format, fmt::format_args args) {
    char buffer[kMaxLineBytes];
    std::size_t size = 0;
    try {
        size = fmt::vformat_to_n(buffer, sizeof buffer, format, args).size;
    } catch (const std::exception&) {
        // Only what fmt checks at run time (a dynamic width, say) gets here: the line as
        // written still says what it was about.
        Write(level, std::string_view(format.data(), format.size()));
        return;
    }
    if (size > sizeof buffer) {
        // Cut before a whole character: a UTF-8 continuation byte (10xxxxxx) at the cut
        // belongs to a character that started before it.
        std::size_t keep = sizeof buffer - kCutMark.size();
        while (keep > 0 && (static_cast<unsigned char>(buffer[keep]) & 0xC0) == 0x80)
            --keep;
        std::copy(kCutMark.begin(), kCutMark.end(), buffer + keep);
        size = keep + kCutMark.size();
    }
    Write(level, std::string_view(buffer, size));
}

} // namespace detail

LogSink SetSink(LogSink sink) {
    LogSink previous = std::move(State().sink);
    State().sink = std::move(sink);
    return previous ? previous : LogSink(ConsoleSink);
}

void ShowInfoOnConsole(bool show) {
    State().infoOnConsole = show;
}

bool OpenLogFile(const fs::path& folder, int keep) {
    CloseLogFile();
    LogState& s = State();
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path file = folder / LogFileName(0);
    if (!ec) {
        RotateLogFiles(folder, std::max(keep, 0));
        s.file = std::fopen(file.c_str(), "w");
    }
    if (!s.file) {
        const std::string why = ec ? ec.message() : std::strerror(errno);
        Error("log: cannot write the log file \"{}\": {}", file.string(), why);
        return false;
    }
    std::setvbuf(s.file, s.fileBuffer, _IOLBF, sizeof s.fileBuffer);
    s.fileOpened = s.clock.Now();
    // The calendar time only here, where the reader needs to know which run this was.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char opened[64];
    std::strftime(opened, sizeof opened, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(s.file, "log opened %s; each line starts with the seconds since then\n", opened);
    return true;
}

void CloseLogFile() {
    LogState& s = State();
    if (s.file)
        std::fclose(s.file);
    s.file = nullptr;
}

std::size_t ErrorCount() {
    return State().errors;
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
