// The log: capturing lines in order, nested captures, the error count and formatting.

#include "engine/core/log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace log = engine::log;
using engine::LogCapture;
using engine::LogLevel;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::pair<LogLevel, std::string>> Pairs(const LogCapture& capture) {
    std::vector<std::pair<LogLevel, std::string>> out;
    for (const LogCapture::Line& line : capture.Lines())
        out.emplace_back(line.level, line.text);
    return out;
}

TEST(LogTest, CaptureKeepsLinesInOrderWithTheirLevels) {
    LogCapture capture;
    log::Info("grid ready");
    log::Error("missing lane 3");
    log::Info("race started");
    log::Error("missing lane 4");

    EXPECT_THAT(Pairs(capture),
                ElementsAre(std::pair{LogLevel::Info, std::string("grid ready")},
                            std::pair{LogLevel::Error, std::string("missing lane 3")},
                            std::pair{LogLevel::Info, std::string("race started")},
                            std::pair{LogLevel::Error, std::string("missing lane 4")}));
    EXPECT_THAT(capture.Infos(), ElementsAre("grid ready", "race started"));
    EXPECT_THAT(capture.Errors(), ElementsAre("missing lane 3", "missing lane 4"));
    EXPECT_EQ(capture.Count(LogLevel::Error, "missing lane"), 2u);
    EXPECT_EQ(capture.Count(LogLevel::Info, "missing lane"), 0u);
    EXPECT_EQ(capture.Count(LogLevel::Info, "race"), 1u);

    capture.Clear();
    EXPECT_THAT(capture.Lines(), IsEmpty());
    log::Info("after clear");
    EXPECT_THAT(capture.Infos(), ElementsAre("after clear"));
}

class NestedCaptureTest : public ::testing::TestWithParam<bool> {};

TEST_P(NestedCaptureTest, InnerCaptureTakesItsLinesAndThenGivesTheSinkBack) {
    const bool echo = GetParam();
    LogCapture outer;
    log::Info("one");
    {
        LogCapture inner(echo);
        log::Info("two");
        log::Error("three");
        EXPECT_THAT(inner.Infos(), ElementsAre("two"));
        EXPECT_THAT(inner.Errors(), ElementsAre("three"));
    }
    log::Info("four");
    if (echo) {
        EXPECT_THAT(outer.Infos(), ElementsAre("one", "two", "four"));
        EXPECT_THAT(outer.Errors(), ElementsAre("three"));
    } else {
        EXPECT_THAT(outer.Infos(), ElementsAre("one", "four"));
        EXPECT_THAT(outer.Errors(), IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Log, NestedCaptureTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Echo" : "Silent"; });

TEST(LogTest, SetSinkReturnsTheSinkItReplaced) {
    LogCapture capture;
    std::vector<std::string> mine;
    engine::LogSink previous =
        log::SetSink([&](LogLevel, std::string_view text) { mine.emplace_back(text); });
    log::Info("to mine");
    log::SetSink(std::move(previous));
    log::Info("to the capture");
    EXPECT_THAT(mine, ElementsAre("to mine"));
    EXPECT_THAT(capture.Infos(), ElementsAre("to the capture"));
}

TEST(LogTest, ErrorCountCountsErrorLinesOnly) {
    LogCapture capture;
    const std::size_t before = log::ErrorCount();
    log::Error("first");
    log::Info("not an error");
    log::Error("lap {} lost", 3);
    log::Info("{} laps", 2);
    EXPECT_EQ(log::ErrorCount() - before, 2u);
    EXPECT_EQ(capture.Errors().size(), 2u);
}

struct FormatCase {
    const char* name;
    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
    std::function<void()> write;
    LogLevel level;
    std::string text;
};

class LogFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(LogFormatTest, WritesExactlyOneLine) {
    const FormatCase& c = GetParam();
    LogCapture capture;
    c.write();
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, c.level);
    EXPECT_EQ(capture.Lines()[0].text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Log, LogFormatTest,
    ::testing::Values(
        FormatCase{"InfoWithArguments", [] { log::Info("{} laps in {:.1f} s", 3, 72.46); },
                   LogLevel::Info, "3 laps in 72.5 s"},
        FormatCase{"ErrorWithArguments",
                   [] { log::Error("\"{}\" has no {}", "Car", std::string("Wheel")); },
                   LogLevel::Error, "\"Car\" has no Wheel"},
        FormatCase{"PlainTextWithBracesIsNotFormatted",
                   [] { log::Info(std::string("keep {} and {0} as written")); }, LogLevel::Info,
                   "keep {} and {0} as written"},
        FormatCase{"ArgumentWithBracesIsNotFormattedAgain",
                   [] { log::Error("bad value {}", std::string_view("{}")); }, LogLevel::Error,
                   "bad value {}"},
        FormatCase{"EscapedBraces", [] { log::Info("{{lane}} {}", 2); }, LogLevel::Info,
                   "{lane} 2"},
        // Past the part of the line that is put together on the stack.
        FormatCase{"LongLineArrivesWhole", [] { log::Error("{}|{}", std::string(1200, 'k'), 7); },
                   LogLevel::Error, std::string(1200, 'k') + "|7"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
