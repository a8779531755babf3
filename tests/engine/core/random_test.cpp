// The random generator: reproducible streams, saved state, the bounds of each range,
// and the shapes of the sphere and circle draws.

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/random.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::Random;
using engine::Vector2;
using engine::Vector3;

std::vector<std::uint32_t> Draw(Random& r, int n) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(r.NextU32());
    return out;
}

// The inverse of an odd number modulo 2^32; each Newton step doubles the correct bits.
constexpr std::uint32_t InverseOdd(std::uint32_t a) {
    std::uint32_t x = a;
    for (int i = 0; i < 5; ++i)
        x *= 2u - a * x;
    return x;
}

constexpr std::uint32_t RotateRight(std::uint32_t x, int k) {
    return (x >> k) | (x << (32 - k));
}

// A state whose next NextU32() is `output`. xoshiro128** returns rotl(s[1] * 5, 7) * 9, so
// s[1] follows from the output; the other words only keep the state away from zero. This is
// the one way to reach the ends of a range without drawing 2^24 times.
Random::State StateYielding(std::uint32_t output) {
    const std::uint32_t s1 = RotateRight(output * InverseOdd(9), 7) * InverseOdd(5);
    return {0x12345678u, s1, 0x9abcdef0u, 0x0fedcba9u};
}

class SeedTest : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(SeedTest, SameSeedRepeatsAndNeighbouringSeedsDiffer) {
    const std::uint64_t seed = GetParam();
    Random a(seed), b(seed), neighbour(seed + 1);
    const auto first = Draw(a, 1000);
    EXPECT_EQ(first, Draw(b, 1000));

    const auto other = Draw(neighbour, 1000);
    int same = 0;
    for (std::size_t i = 0; i < first.size(); ++i)
        same += first[i] == other[i];
    EXPECT_LE(same, 2);

    a.Seed(seed);
    EXPECT_EQ(Draw(a, 1000), first) << "Seed restarts the sequence";
}

INSTANTIATE_TEST_SUITE_P(Random, SeedTest,
                         ::testing::Values(0ull, 1ull, 42ull, 0x4c414e4546495245ull,
                                           0xffffffffffffffffull));

TEST(RandomTest, EngineGeneratorFollowsTheEnginesSeed) {
    engine::ManualClock clock;
    engine::Engine seeded(clock, 1234);
    Random reference(1234);
    EXPECT_EQ(Draw(seeded.Rng(), 100), Draw(reference, 100));
}

TEST(RandomTest, SavedStateResumesTheStreamInAnyGenerator) {
    Random r(7);
    Draw(r, 17);
    const Random::State saved = r.GetState();
    const auto continuation = Draw(r, 50);

    Random elsewhere(99);
    elsewhere.SetState(saved);
    EXPECT_EQ(Draw(elsewhere, 50), continuation);
    r.SetState(saved);
    EXPECT_EQ(Draw(r, 50), continuation);
}

TEST(RandomTest, AllZeroStateDoesNotGetStuck) {
    Random r;
    r.SetState({0, 0, 0, 0});
    int nonZero = 0;
    for (std::uint32_t v : Draw(r, 16))
        nonZero += v != 0;
    EXPECT_GT(nonZero, 12);
}

TEST(RandomTest, GeneratorsAreIndependentStreams) {
    Random a(5), b(5), c(6);
    const auto fromA = Draw(a, 100);
    Draw(c, 1000);
    c.Seed(123);
    // Drawing from or reseeding one generator leaves the others where they were.
    EXPECT_EQ(Draw(b, 100), fromA);
}

TEST(RandomTest, ValueReachesBothEnds) {
    Random r;
    r.SetState(StateYielding(0));
    ASSERT_EQ(r.NextU32(), 0u) << "the test's state builder is wrong";
    r.SetState(StateYielding(0xffffffffu));
    ASSERT_EQ(r.NextU32(), 0xffffffffu) << "the test's state builder is wrong";

    r.SetState(StateYielding(0));
    EXPECT_EQ(r.Value(), 0.0f);
    r.SetState(StateYielding(0xffffffffu));
    EXPECT_EQ(r.Value(), 1.0f);
}

TEST(RandomTest, ValueStaysInTheUnitIntervalAndIsEvenlySpread) {
    Random r(11);
    double sum = 0;
    for (int i = 0; i < 100000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
    }
    EXPECT_NEAR(sum / 100000, 0.5, 0.01);
}

struct FloatRangeCase {
    const char* name;
    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const FloatRangeCase& c, std::ostream* os) { *os << c.name; }
    float min, max;
};

class FloatRangeTest : public ::testing::TestWithParam<FloatRangeCase> {};

TEST_P(FloatRangeTest, BothBoundsAreReachable) {
    const FloatRangeCase& c = GetParam();
    Random r;
    r.SetState(StateYielding(0));
    EXPECT_EQ(r.Range(c.min, c.max), c.min) << "lowest draw";
    r.SetState(StateYielding(0xffffffffu));
    EXPECT_EQ(r.Range(c.min, c.max), c.max) << "highest draw";
}

TEST_P(FloatRangeTest, DrawsStayInsideAndCoverTheRange) {
    const FloatRangeCase& c = GetParam();
    const float lo = std::fmin(c.min, c.max);
    const float hi = std::fmax(c.min, c.max);
    const float middle = lo / 2 + hi / 2; // no overflow for the widest range
    Random r(3);
    int below = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const float v = r.Range(c.min, c.max);
        ASSERT_GE(v, lo) << "draw " << i;
        ASSERT_LE(v, hi) << "draw " << i;
        below += v < middle;
    }
    if (lo < hi) {
        EXPECT_GT(below, kDraws * 45 / 100);
        EXPECT_LT(below, kDraws * 55 / 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Random, FloatRangeTest,
                         ::testing::Values(FloatRangeCase{"Unit", 0.0f, 1.0f},
                                           FloatRangeCase{"AroundZero", -5.0f, 5.0f},
                                           FloatRangeCase{"Reversed", 10.0f, -10.0f},
                                           FloatRangeCase{"NarrowDecimals", 0.1f, 0.3f},
                                           FloatRangeCase{"FarFromZero", 1000.0f, 1000.5f},
                                           FloatRangeCase{"SingleValue", 2.5f, 2.5f},
                                           FloatRangeCase{"WholeFloatRange", -FLT_MAX, FLT_MAX}),
                         [](const auto& info) { return std::string(info.param.name); });

struct IntRangeCase {
    const char* name;
    friend void PrintTo(const IntRangeCase& c, std::ostream* os) { *os << c.name; }
    int min, max;
};

class IntRangeTest : public ::testing::TestWithParam<IntRangeCase> {};

TEST_P(IntRangeTest, EveryValueBelowTheUpperBoundComesUpEvenly) {
    const IntRangeCase& c = GetParam();
    Random r(19);
    const int span = c.max - c.min;
    const int draws = span * 10000;
    std::map<int, int> histogram;
    for (int i = 0; i < draws; ++i)
        ++histogram[r.Range(c.min, c.max)];
    ASSERT_EQ(histogram.size(), static_cast<std::size_t>(span));
    for (const auto& [value, count] : histogram) {
        EXPECT_GE(value, c.min);
        EXPECT_LT(value, c.max);
        // Ten thousand expected per value; 10% is about eleven standard deviations.
        EXPECT_NEAR(count, 10000, 1000) << "value " << value;
    }
}

INSTANTIATE_TEST_SUITE_P(Random, IntRangeTest,
                         ::testing::Values(IntRangeCase{"Die", 0, 6},
                                           IntRangeCase{"AcrossZero", -3, 2},
                                           IntRangeCase{"OneValue", 7, 8},
                                           IntRangeCase{"Lanes", 1, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RandomTest, IntRangeReturnsMinWhenTheRangeIsEmpty) {
    Random r(23);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(r.Range(5, 5), 5);
        ASSERT_EQ(r.Range(5, 2), 5);
        ASSERT_EQ(r.Range(INT_MAX, INT_MIN), INT_MAX);
    }
}

TEST(RandomTest, IntRangeOverAllIntegersNeverReturnsTheUpperBound) {
    Random r(29);
    int negative = 0;
    for (int i = 0; i < 10000; ++i) {
        const int v = r.Range(INT_MIN, INT_MAX);
        ASSERT_NE(v, INT_MAX);
        negative += v < 0;
    }
    EXPECT_NEAR(negative, 5000, 300);
    // The highest raw draw maps inside the range too.
    r.SetState(StateYielding(0xfffffffeu));
    EXPECT_LT(r.Range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(RandomTest, InsideUnitSphereFillsTheBall) {
    Random r(31);
    int core = 0;
    std::map<int, int> octants;
    constexpr int kDraws = 40000;
    for (int i = 0; i < kDraws; ++i) {
        const Vector3 p = r.InsideUnitSphere();
        const float lengthSquared = p.x * p.x + p.y * p.y + p.z * p.z;
        ASSERT_LE(lengthSquared, 1.0f);
        core += lengthSquared < 0.25f;
        ++octants[(p.x < 0) + 2 * (p.y < 0) + 4 * (p.z < 0)];
    }
    // The inner ball of radius 1/2 holds an eighth of the volume.
    EXPECT_NEAR(core, kDraws / 8, kDraws / 80);
    ASSERT_EQ(octants.size(), 8u);
    for (const auto& [octant, count] : octants)
        EXPECT_NEAR(count, kDraws / 8, kDraws / 80) << "octant " << octant;
}

TEST(RandomTest, OnUnitSphereHasLengthOneInEveryDirection) {
    Random r(37);
    double sx = 0, sy = 0, sz = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const Vector3 p = r.OnUnitSphere();
        ASSERT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.0f, 1e-5f);
        sx += p.x;
        sy += p.y;
        sz += p.z;
    }
    // Evenly spread directions average out to the centre.
    EXPECT_NEAR(sx / kDraws, 0.0, 0.02);
    EXPECT_NEAR(sy / kDraws, 0.0, 0.02);
    EXPECT_NEAR(sz / kDraws, 0.0, 0.02);
}

TEST(RandomTest, InsideUnitCircleFillsTheDisc) {
    Random r(41);
    int core = 0;
    constexpr int kDraws = 40000;
    for (int i = 0; i < kDraws; ++i) {
        const Vector2 p = r.InsideUnitCircle();
        const float lengthSquared = p.x * p.x + p.y * p.y;
        ASSERT_LE(lengthSquared, 1.0f);
        core += lengthSquared < 0.25f;
    }
    // The inner disc of radius 1/2 holds a quarter of the area.
    EXPECT_NEAR(core, kDraws / 4, kDraws / 40);
}

} // namespace
