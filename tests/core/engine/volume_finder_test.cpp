/*
 * Checks that VolumeFinder plays a rising series of test levels, from the softest at 1 % to full
 * volume, and turns the last level played into a proposal for chime, message and cap. Start, with
 * or without a cap, comes before the steps. Each NextStep returns the next level until it returns
 * an empty optional. Propose gives nothing before any level has been played.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/engine/volume_finder.h"

namespace {

// Calls NextStep until it yields no value, so the result is every level left in the current run,
// in order.
std::vector<int> AllSteps(VolumeFinder& finder) {
    std::vector<int> levels;
    while (const std::optional<int> level = finder.NextStep()) {
        levels.push_back(*level);
    }
    return levels;
}

}  // namespace

TEST(VolumeFinder, StepsRiseFromBarelyAudibleToFullAndStopAtTheCap) {
    VolumeFinder finder;
    EXPECT_FALSE(finder.Propose());  // nothing heard before the first step
    finder.Start();
    const std::vector<int> all = AllSteps(finder);
    ASSERT_EQ(all.size(), VolumeFinder::kSteps.size());
    EXPECT_EQ(all.front(), 1);
    EXPECT_EQ(all.back(), 100);
    for (size_t i = 1; i < all.size(); ++i) {
        EXPECT_GT(all[i], all[i - 1]);
    }

    // With a cap of 30 the run is expected to end on the 25 % step, not on 30.
    finder.Start(30);  // louder steps would be held to the cap anyway
    const std::vector<int> capped = AllSteps(finder);
    EXPECT_EQ(capped.back(), 25);
    EXPECT_EQ(finder.CurrentLevel(), 25);
}

TEST(VolumeFinder, TheHeardLevelIsProposedWithTheCapAFewStepsAbove) {
    const struct {
        int stepsPlayed;
        VolumeFinder::Proposal expected;
    } cases[] = {
        {1, {1, 1, 4}},       // the softest step
        {11, {20, 20, 40}},   // 20 %, cap three steps above
        {17, {80, 80, 100}},  // near the top the cap stops at full
        {18, {100, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stepsPlayed);
        VolumeFinder finder;
        finder.Start();
        for (int i = 0; i < c.stepsPlayed; ++i) {
            finder.NextStep();
        }
        // After n calls to NextStep, chime and message take the nth level. For example, 11 steps
        // give 20 % with a cap of 40, and from 17 steps on the cap stops at 100.
        const std::optional<VolumeFinder::Proposal> proposal = finder.Propose();
        ASSERT_TRUE(proposal);
        EXPECT_EQ(proposal->chimePercent, c.expected.chimePercent);
        EXPECT_EQ(proposal->messagePercent, c.expected.messagePercent);
        EXPECT_EQ(proposal->capPercent, c.expected.capPercent);
    }
}
