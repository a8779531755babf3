// The log: capturing lines in order, nested captures, the error count, formatting and
// cutting long lines, the console's level filter, and the log file with its rotation.

#include "engine/core/log.hpp"
#include "tests/support/scratch_folder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace log = engine::log;
using engine::LogCapture;
using engine::LogLevel;
using lanefire::test::ScratchFolder;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

constexpr std::size_t kMax = log::kMaxLineBytes;
const std::string kMark(log::kCutMark);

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
        FormatCase{"LineOfExactlyTheLimitIsKept", [] { log::Info("{}", std::string(kMax, 'a')); },
                   LogLevel::Info, std::string(kMax, 'a')},
        FormatCase{"LongerLineIsCutToTheLimitWithTheMark",
                   [] { log::Error("lap {}: {}", 3, std::string(kMax, 'b')); }, LogLevel::Error,
                   "lap 3: " + std::string(kMax - 7 - kMark.size(), 'b') + kMark},
        // The two bytes of "é" would stand either side of the cut: the whole character goes.
        FormatCase{"CutNeverSplitsACharacter",
                   [] {
                       log::Info("{}\u00e9{}", std::string(kMax - kMark.size() - 1, 'c'),
                                 std::string(kMark.size() + 1, 'z'));
                   },
                   LogLevel::Info, std::string(kMax - kMark.size() - 1, 'c') + kMark},
        FormatCase{"PlainLineIsNeverCut", [] { log::Info(std::string(3 * kMax, 'd')); },
                   LogLevel::Info, std::string(3 * kMax, 'd')}),
    [](const auto& info) { return std::string(info.param.name); });

// The console sink: information only when shown, errors always, on stderr.
class ConsoleFilterTest : public ::testing::TestWithParam<bool> {
protected:
    ~ConsoleFilterTest() override { log::ShowInfoOnConsole(false); }
};

TEST_P(ConsoleFilterTest, InfoReachesTheConsoleOnlyWhenShownAndErrorsAlways) {
    const bool show = GetParam();
    log::ShowInfoOnConsole(show);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    log::Info("grid ready");
    log::Error("lap {} lost", 3);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, show ? "grid ready\n" : "");
    EXPECT_EQ(err, "error: lap 3 lost\n");

    // A capture takes both levels whatever the console shows.
    LogCapture capture;
    log::Info("to the capture");
    EXPECT_THAT(capture.Infos(), ElementsAre("to the capture"));
}

INSTANTIATE_TEST_SUITE_P(Log, ConsoleFilterTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Shown" : "Hidden"; });

// The lines of a log file after its first (the date it was opened), stamps and all.
std::vector<std::string> FileLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_FALSE(lines.empty()) << file;
    if (!lines.empty()) {
        EXPECT_THAT(lines.front(), MatchesRegex("log opened [0-9-]+ [0-9:]+; .*")) << file;
        lines.erase(lines.begin());
    }
    return lines;
}

class LogFileTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    LogCapture capture;
    ~LogFileTest() override { log::CloseLogFile(); }
};

TEST_F(LogFileTest, HoldsEveryLineOfBothLevelsWithItsTime) {
    ASSERT_TRUE(log::OpenLogFile(folder.Path() / "logs", 5));
    log::Info("grid ready");
    log::Error("lap {} lost", 3);
    log::CloseLogFile();
    log::Info("after closing");

    EXPECT_THAT(FileLines(folder.Path() / "logs/lanefire.log"),
                ElementsAre(MatchesRegex("\\[ *[0-9]+\\.[0-9]{3}\\] grid ready"),
                            MatchesRegex("\\[ *[0-9]+\\.[0-9]{3}\\] error: lap 3 lost")));
    // The sink had them too.
    EXPECT_THAT(capture.Infos(), ElementsAre("grid ready", "after closing"));
}

class LogRotationTest : public LogFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(LogRotationTest, KeepsTheAskedNumberOfEarlierRuns) {
    const int keep = GetParam();
    const int runs = keep + 2; // one more than fits, so the oldest has gone
    for (int run = 1; run <= runs; ++run) {
        ASSERT_TRUE(log::OpenLogFile(folder.Path(), keep)); // closes the run before's file
        log::Info("run {}", run);
    }
    log::CloseLogFile();

    std::vector<std::string> expected = {"lanefire.log"};
    for (int k = 1; k <= keep; ++k)
        expected.push_back("lanefire." + std::to_string(k) + ".log");
    std::sort(expected.begin(), expected.end());
    EXPECT_THAT(folder.Entries(), ElementsAreArray(expected));
    for (int k = 0; k <= keep; ++k) {
        const std::string name = k == 0 ? "lanefire.log" : "lanefire." + std::to_string(k) + ".log";
        EXPECT_THAT(FileLines(folder.Path() / name),
                    ElementsAre(MatchesRegex(".*\\] run " + std::to_string(runs - k))))
            << name;
    }
    EXPECT_THAT(capture.Errors(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Log, LogRotationTest, ::testing::Values(0, 1, 3),
                         [](const auto& info) { return "Keep" + std::to_string(info.param); });

struct BadFolderCase {
    const char* name;
    friend void PrintTo(const BadFolderCase& c, std::ostream* os) { *os << c.name; }
    // Spoils the scratch folder and returns the folder to open the log in.
    std::function<std::filesystem::path(const std::filesystem::path&)> spoil;
    int keep;
};

class LogFileFailureTest : public LogFileTest,
                           public ::testing::WithParamInterface<BadFolderCase> {};

TEST_P(LogFileFailureTest, IsOneErrorLineAndTheLogGoesOn) {
    const std::filesystem::path bad = GetParam().spoil(folder.Path());
    EXPECT_FALSE(log::OpenLogFile(bad, GetParam().keep));
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_THAT(capture.Errors()[0], HasSubstr((bad / "lanefire.log").string()));
    log::Info("still here");
    EXPECT_THAT(capture.Infos(), ElementsAre("still here"));
}

INSTANTIATE_TEST_SUITE_P(
    Log, LogFileFailureTest,
    ::testing::Values(
        BadFolderCase{"FolderIsAFile",
                      [](const std::filesystem::path& p) {
                          std::ofstream(p / "logs") << "not a folder";
                          return p / "logs";
                      },
                      3},
        BadFolderCase{"FolderInsideAFile",
                      [](const std::filesystem::path& p) {
                          std::ofstream(p / "data") << "not a folder";
                          return p / "data" / "logs";
                      },
                      3},
        // Nothing to rotate it away to, and a folder with something in it is not removed.
        BadFolderCase{"LogFileIsAFolder",
                      [](const std::filesystem::path& p) {
                          std::filesystem::create_directories(p / "lanefire.log" / "x");
                          return p;
                      },
                      0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
