#pragma once
// The engine's log: two levels, information and error, one line per call.
// Tests capture lines with LogCapture instead of reading the console.

#include <fmt/format.h>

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

/// Writes one information line.
void Info(std::string_view line);
/// Writes one error line.
void Error(std::string_view line);

namespace detail {
/// Formats and writes one line. The line is put together on the stack (one longer than
/// fmt's inline 500 characters grows onto the heap), so a frame that logs allocates
/// nothing for it.
void WriteFormatted(LogLevel level, fmt::string_view format, fmt::format_args args);
} // namespace detail

/// Formats with fmt and writes one information line.
template <class... A>
void Info(fmt::format_string<A...> format, A&&... args) {
    detail::WriteFormatted(LogLevel::Info, format, fmt::make_format_args(args...));
}
/// Formats with fmt and writes one error line.
template <class... A>
void Error(fmt::format_string<A...> format, A&&... args) {
    detail::WriteFormatted(LogLevel::Error, format, fmt::make_format_args(args...));
}

/// Replaces the current sink and returns the previous one. An empty sink restores the
/// console sink (information to stdout, errors to stderr).
LogSink SetSink(LogSink sink);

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
