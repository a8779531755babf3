// Local dates: read from the forms settings use, written back the same, compared in
// calendar order.

#include "engine/core/calendar.hpp"

#include <gtest/gtest.h>

namespace {

using engine::LocalDateTime;

// Parsing yields an optional-like result: a missing time or missing seconds read as zero, and text
// that is not wholly a valid date compares false.
TEST(LocalDateTimeTest, ReadsDatesAndRefusesWhatIsNoDate) {
    EXPECT_EQ(LocalDateTime::Parse("2025-09-30"), (LocalDateTime{2025, 9, 30, 0, 0, 0}));
    EXPECT_EQ(LocalDateTime::Parse("2024-02-29 07:05"), (LocalDateTime{2024, 2, 29, 7, 5, 0}));
    EXPECT_EQ(LocalDateTime::Parse("2025-09-30 23:59:59")->Text(), "2025-09-30 23:59:59");
    // 2025 is no leap year, so 29 February fails here though it passes for 2024 above. Hour 24, a
    // T separator and a trailing space are refused too.
    for (const char* bad : {"", "2025-9-30", "2025-02-29", "2025-13-01", "2025-09-30 24:00",
                            "2025-09-30T10:00:00", "2025-09-30 10:00:00 ", "tomorrow"})
        EXPECT_FALSE(LocalDateTime::Parse(bad)) << bad;
    EXPECT_LT((LocalDateTime{2025, 9, 30, 0, 0, 0}), (LocalDateTime{2025, 9, 30, 0, 0, 1}));
    // Day and time are larger on the left, yet month 9 against 10 decides first.
    EXPECT_LT((LocalDateTime{2025, 9, 30, 23, 59, 59}), (LocalDateTime{2025, 10, 1, 0, 0, 0}));
}

} // namespace
