#pragma once
// The engine's log: two levels, information and error, one line per call.
//
// Every line goes to the sink (the console unless a test's LogCapture or another sink has
// taken its place) and, once OpenLogFile has opened one, to the log file as well. The
// information level is for developers: the console shows it only when asked to
// (ShowInfoOnConsole), the log file always holds it. Errors always reach the console, on
// stderr.
//
// A formatted line is composed in a fixed buffer on the stack, so logging allocates
// nothing of its own and a frame may log. A line longer than kMaxLineBytes is cut and
// ends with kCutMark.

#include <fmt/format.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The two levels of the log. There are deliberately no others.
enum class LogLevel { Info, Error };

/// Receives every line; the text has no trailing newline.
using LogSink = std::function<void(LogLevel, std::string_view)>;

namespace log {

/// The longest formatted line, in bytes, the cut mark included.
inline constexpr std::size_t kMaxLineBytes = 1024;
/// Ends a formatted line that was cut to kMaxLineBytes.
inline constexpr std::string_view kCutMark = " [...]";

/// Writes one information line, as it is (never cut).
void Info(std::string_view line);
/// Writes one error line, as it is (never cut).
void Error(std::string_view line);

namespace detail {
/// Formats into a stack buffer, cutting what does not fit, and writes the line.
void WriteFormatted(LogLevel level, fmt::string_view format, fmt::format_args args);
} // namespace detail

/// Formats with fmt and writes one information line.
template <class... A>
void Info(fmt::format_string<A...> format, A&&... args) {
    detail::WriteFormatted(LogLevel::Info, fmt::string_view(format),
                           fmt::make_format_args(args...));
}
/// Formats with fmt and writes one error line.
template <class... A>
void Error(fmt::format_string<A...> format, A&&... args) {
    detail::WriteFormatted(LogLevel::Error, fmt::string_view(format),
                           fmt::make_format_args(args...));
}

/// Replaces the current sink and returns the previous one. An empty sink restores the
/// console sink (information to stdout when shown, errors to stderr).
LogSink SetSink(LogSink sink);

/// Whether the console sink prints information lines (off until turned on). Other sinks
/// and the log file get every line either way.
void ShowInfoOnConsole(bool show);

/// Starts writing every line, with the seconds since opening, to `folder`/lanefire.log,
/// making the folder if needed. The file of the run before becomes lanefire.1.log, that
/// one lanefire.2.log, and so on: `keep` earlier runs are kept, older ones removed. A
/// file open already is closed first. False, with one error line, when the file cannot
/// be opened; the log goes on without it.
bool OpenLogFile(const std::filesystem::path& folder, int keep);
/// Closes the log file, if one is open.
void CloseLogFile();

/// Number of error lines written since start; lets a runner report "N errors".
std::size_t ErrorCount();

} // namespace log

/// Collects every line written while it lives (nesting restores the outer sink).
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    /// With `echo` the lines still reach the previous sink as well.
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return lines_; }
    /// Lines of one level, in order.
    std::vector<std::string> Texts(LogLevel level) const;
    std::vector<std::string> Errors() const { return Texts(LogLevel::Error); }
    std::vector<std::string> Infos() const { return Texts(LogLevel::Info); }
    /// How many lines of `level` contain `fragment`.
    std::size_t Count(LogLevel level, std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    LogSink previous_;
    bool echo_;
};

} // namespace engine
