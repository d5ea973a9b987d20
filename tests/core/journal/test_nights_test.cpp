/*
 * Checks that IsTestNight calls a night a test unless it had an episode or lasted
 * kShortestNightSeconds, and that WithoutTestNights keeps the rest in order, as pointers into its
 * vector.
 */
#include "core/journal/test_nights.h"

#include <gtest/gtest.h>

#include "support/journal_nights.h"

TEST(TestNights, ANightHadAnEpisodeOrLastedHalfAnHour) {
    const int64_t engaged = DecemberAt(0, 23);
    struct Case {
        const char* what;
        int64_t disengagedAt;  // 0: never recorded
        int episodes;
        bool test;
    };
    const Case cases[] = {
        {"five seconds of trying", engaged + 5, 0, true},
        {"a second short of half an hour", engaged + kShortestNightSeconds - 1, 0, true},
        {"half an hour without a cue", engaged + kShortestNightSeconds, 0, false},
        {"a short stretch with an episode", engaged + 5, 1, false},
        {"killed (or still engaged) before any cue", 0, 0, true},
        {"killed after a cue", 0, 2, false},
    };
    std::vector<JournalNight> nights;
    for (const Case& c : cases) {
        // Ids follow push order, 1 to 6, so each case's night sits at index id minus one.
        nights.push_back(MakeNight(static_cast<int64_t>(nights.size()) + 1, engaged, c.disengagedAt,
                                   c.episodes));
        EXPECT_EQ(IsTestNight(nights.back()), c.test) << c.what;
    }
    const std::vector<const JournalNight*> kept = WithoutTestNights(nights);
    ASSERT_EQ(kept.size(), 3u);
    // Only the third, fourth and sixth cases are not tests; the pointers stay valid because nights
    // no longer grows.
    EXPECT_EQ(kept[0], &nights[2]);
    EXPECT_EQ(kept[1], &nights[3]);
    EXPECT_EQ(kept[2], &nights[5]);
}
