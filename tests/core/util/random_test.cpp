/*
 * Checks the ranged random helpers. RandomInRangeFor turns a given R in 0..32767 into a value of
 * low..high, so exact cases fix its mapping. RandomInRange and RandomUniform draw their own R and
 * are checked only by counting many draws.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "core/util/random.h"

TEST(RandomInRange, FormulaPutsHalfWeightOnTheEnds) {
    // For 1..3: 1 when R < 8192, 3 when R >= 24576, otherwise 2.
    struct Case {
        int r;
        int expected;
    };
    // These cases fit low + round((high − low) × R / 32768), with halves rounded up. For 1..3 and
    // R = 8192 that is 2 × 8192 / 32768 = 0.5, which rounds to 1, giving 2. R = 8191 stays below
    // 0.5 and gives 1.
    for (const Case& c : {Case{0, 1}, Case{8191, 1}, Case{8192, 2}, Case{24575, 2}, Case{24576, 3},
                          Case{32767, 3}}) {
        EXPECT_EQ(RandomInRangeFor(1, 3, c.r), c.expected) << "R = " << c.r;
    }
    EXPECT_EQ(RandomInRangeFor(-5, 5, 0), -5);
    EXPECT_EQ(RandomInRangeFor(-5, 5, 32767), 5);
}

TEST(RandomInRange, EqualEndsAlwaysGiveThatValue) {
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(RandomInRange(5, 5), 5);
    }
}

TEST(RandomInRange, FrequenciesOverManyDraws) {
    constexpr int kDraws = 200000;
    std::map<int, int> seen;
    for (int i = 0; i < kDraws; ++i) {
        ++seen[RandomInRange(1, 3)];
    }
    ASSERT_EQ(seen.size(), 3u);
    // Expected shares 1/4, 1/2, 1/4; five standard deviations is about 0.5 % here.
    EXPECT_NEAR(seen[1] / double(kDraws), 0.25, 0.01);
    EXPECT_NEAR(seen[2] / double(kDraws), 0.50, 0.01);
    EXPECT_NEAR(seen[3] / double(kDraws), 0.25, 0.01);

    // For 1..2 the split falls at R = 16384, half of 0..32767, so both values are expected equally
    // often.
    std::map<int, int> pair;
    for (int i = 0; i < kDraws; ++i) {
        ++pair[RandomInRange(1, 2)];
    }
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_NEAR(pair[1] / double(kDraws), 0.5, 0.01);
}

// A span wider than an int (a hand-edited randomisation of 1,000,000 %) is computed without
// overflow and stays inside the bounds.
TEST(RandomInRange, HugeSpansStayInsideTheBounds) {
    struct Case {
        int low;
        int high;
        int r;
        int expected;
    };
    // For INT_MIN..INT_MAX and R = 32767, (2^32 − 1) × 32767 / 32768 rounds to 4294836223, and
    // adding INT_MIN gives 2147352575. R = 16384 lands on 0.
    for (const Case& c : {Case{INT_MIN, INT_MAX, 0, INT_MIN}, Case{INT_MIN, INT_MAX, 16384, 0},
                          Case{INT_MIN, INT_MAX, 32767, 2147352575},
                          Case{-2000000000, 2000000000, 32767, 1999877930}}) {
        EXPECT_EQ(RandomInRangeFor(c.low, c.high, c.r), c.expected) << c.low << ".." << c.high;
    }
}

TEST(RandomUniform, EveryValueEquallyLikely) {
    constexpr int kDraws = 120000;
    std::map<int, int> seen;
    for (int i = 0; i < kDraws; ++i) {
        ++seen[RandomUniform(1, 4)];
    }
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& [value, count] : seen) {
        EXPECT_NEAR(count / double(kDraws), 0.25, 0.01) << value;
    }
    // An end at INT_MAX, where high + 1 would not fit in an int, must still give that value.
    EXPECT_EQ(RandomUniform(INT_MAX, INT_MAX), INT_MAX);
}
