// Formatted log lines allocate nothing: a frame may log. The lines go to a sink that keeps
// no text and to a log file, as in the game; a line too long for the buffer is cut
// without allocating either.

#include "engine/core/log.hpp"
#include "tests/allocations/alloc_counter.hpp"
#include "tests/support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace {

namespace log = engine::log;
using lanefire::alloc::CountDuring;

TEST(LogAllocationTest, FormattedLinesAllocateNothing) {
    lanefire::test::ScratchFolder folder;
    ASSERT_TRUE(log::OpenLogFile(folder.Path(), 0));
    int lines = 0;
    std::size_t longest = 0;
    engine::LogSink previous = log::SetSink([&](engine::LogLevel, std::string_view text) {
        ++lines;
        longest = std::max(longest, text.size());
    });

    const std::string car = "Car7";
    const std::string tooLong(3 * log::kMaxLineBytes, 'x');
    auto write = [&] {
        log::Info("lap {} of {} in {:.2f} s", 3, 5, 71.25);
        log::Error("\"{}\" has no wheel #{}", car, 4);
        log::Info("Choosed link #{}, Token {}", 1, std::string_view("Mark 12"));
        log::Info("long: {}", tooLong);
    };
    write(); // the first lines give the C library's streams what they keep
    const std::uint64_t allocations = CountDuring(write);

    log::SetSink(std::move(previous));
    log::CloseLogFile();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(lines, 8);
    EXPECT_EQ(longest, log::kMaxLineBytes); // the long one was cut, not dropped
}

} // namespace
