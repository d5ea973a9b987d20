/*
 * Drives AdviseVolumes with short journals of nights, oldest first, and the current chime, message
 * and cap volumes. Each case checks which kind of advice comes back, whether it can be applied,
 * and the volumes and text it suggests. The helpers build nights that differ only in the report's
 * heard and woke answers, the volumes played, or by being skipped, unreported or without episodes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/journal/journal_advice.h"
#include "support/journal_nights.h"

namespace {

using A = ReportAnswer;
using Kind = VolumeAdvice::Kind;

// A cued night at the given volumes with a report of (heard, woke); lucid is never the point here.
JournalNight Night(A heard, A woke, int chime = 100, int message = 80) {
    // The static counter gives every night built in this file its own id and places it one day
    // after the one made before it, so nights come out in the order they are built.
    static int64_t id = 0;
    ++id;
    JournalNight night = MakeNight(id, DecemberAt(0, 23) + id * 86400, 0, 2, chime, message);
    // The middle answer is the lucid one, always No here.
    night.report = MakeReport(id, heard, A::No, woke);
    return night;
}

JournalNight Skipped() {
    JournalNight night = Night(A::Yes, A::Yes);
    night.report->skipped = true;
    return night;
}

JournalNight Unreported() {
    JournalNight night = Night(A::Yes, A::Yes);
    night.report.reset();
    return night;
}

// Clearing the episodes makes a night without cues; its Yes answers are expected to be ignored.
JournalNight Uncued(A heard, A woke) {
    JournalNight night = Night(heard, woke);
    night.episodes.clear();
    return night;
}

}  // namespace

TEST(JournalAdvice, RulesTable) {
    struct Case {
        const char* what;
        std::vector<JournalNight> nights;  // oldest first
        CurrentVolumes now;
        Kind kind;
        bool canApply;
        int chime;
        int message;
    };
    // Chime, message, then the "never louder than" cap, as the cap cases below show.
    const CurrentVolumes usual{100, 80, 100};
    // The expected volumes move by a fifth: lowering 100/80 gives 80/64 and raising 50/40 gives
    // 60/48. Lowering starts from the cap where a volume is above it (100/80 under a cap of 60
    // give 48/48), and raising is held to the cap (55 becomes 60, not 66). Only nights played at
    // the current volumes count. A small volume still drops a point (3/2 to 2/1). Where nothing
    // can move, as at 1 % or at the cap, canApply is false.
    const std::vector<Case> cases = {
        {"woke on two of the last three nights",
         {Night(A::Yes, A::Yes), Night(A::Yes, A::No), Night(A::No, A::Yes)},
         usual,
         Kind::Lower,
         true,
         80,
         64},
        {"woke on both of only two nights",
         {Night(A::Yes, A::Yes), Night(A::Yes, A::Yes)},
         usual,
         Kind::Lower,
         true,
         80,
         64},
        {"woke on one of the last three; older wake-ups do not count",
         {Night(A::Yes, A::Yes), Night(A::Yes, A::Yes), Night(A::Yes, A::No), Night(A::Yes, A::No),
          Night(A::Yes, A::Yes)},
         usual,
         Kind::None,
         false,
         0,
         0},
        {"not heard on three nights without waking",
         {Night(A::No, A::No, 50, 40), Night(A::No, A::NotAnswered, 50, 40),
          Night(A::No, A::No, 50, 40)},
         {50, 40, 100},
         Kind::Higher,
         true,
         60,
         48},
        {"not heard on two nights, unsure on the third",
         {Night(A::No, A::No), Night(A::NotAnswered, A::No), Night(A::No, A::No)},
         usual,
         Kind::None,
         false,
         0,
         0},
        {"not heard on only two nights",
         {Night(A::No, A::No), Night(A::No, A::No)},
         usual,
         Kind::None,
         false,
         0,
         0},
        {"skipped, unreported and uncued nights are passed over",
         {Night(A::No, A::No), Night(A::No, A::No), Night(A::No, A::No), Skipped(), Unreported(),
          Uncued(A::Yes, A::Yes)},
         usual,
         Kind::Higher,
         true,
         100,
         96},
        {"nights at other volumes say nothing about these (after a change)",
         {Night(A::No, A::No, 50, 40), Night(A::No, A::No, 50, 40), Night(A::No, A::No, 50, 40)},
         {60, 48, 100},
         Kind::None,
         false,
         0,
         0},
        {"lower steps start from the cap when the volumes are above it",
         {Night(A::Yes, A::Yes), Night(A::Yes, A::Yes)},
         {100, 80, 60},
         Kind::Lower,
         true,
         48,
         48},
        {"higher never goes above the cap",
         {Night(A::No, A::No, 55, 30), Night(A::No, A::No, 55, 30), Night(A::No, A::No, 55, 30)},
         {55, 30, 60},
         Kind::Higher,
         true,
         60,
         36},
        {"higher at the cap: nothing to apply",
         {Night(A::No, A::No, 60, 60), Night(A::No, A::No, 60, 60), Night(A::No, A::No, 60, 60)},
         {60, 60, 60},
         Kind::Higher,
         false,
         60,
         60},
        {"lower at 1 %: nothing to apply",
         {Night(A::Yes, A::Yes, 1, 1), Night(A::Yes, A::Yes, 1, 1)},
         {1, 1, 100},
         Kind::Lower,
         false,
         1,
         1},
        {"a small volume still moves by a point",
         {Night(A::Yes, A::Yes, 3, 2), Night(A::Yes, A::Yes, 3, 2)},
         {3, 2, 100},
         Kind::Lower,
         true,
         2,
         1},
        {"no nights", {}, usual, Kind::None, false, 0, 0},
    };
    for (const Case& c : cases) {
        const VolumeAdvice advice = AdviseVolumes(c.nights, c.now);
        EXPECT_EQ(advice.kind, c.kind) << c.what;
        EXPECT_EQ(advice.canApply, c.canApply) << c.what;
        // With no advice the volumes and text are not checked, so the zeros in those rows stand
        // for nothing.
        if (c.kind != Kind::None) {
            EXPECT_EQ(advice.chimePercent, c.chime) << c.what;
            EXPECT_EQ(advice.messagePercent, c.message) << c.what;
            EXPECT_FALSE(advice.text.empty()) << c.what;
        }
    }
}

TEST(JournalAdvice, TextsSayWhatToDo) {
    // The cues woke the sleeper on the first and third nights only, which is the 2 of the last 3
    // that the text reports.
    EXPECT_EQ(AdviseVolumes({Night(A::Yes, A::Yes), Night(A::No, A::No), Night(A::Yes, A::Yes)},
                            {100, 80, 100})
                  .text,
              "Cues woke you on 2 of the last 3 nights: try lower volumes (chime 80 %, message "
              "64 %).");
    // Not heard at volumes already on the cap gives Higher with canApply false, so the text points
    // to raising the cap in the options instead.
    EXPECT_EQ(AdviseVolumes({Night(A::No, A::No, 60, 60), Night(A::No, A::No, 60, 60),
                             Night(A::No, A::No, 60, 60)},
                            {60, 60, 60})
                  .text,
              "On the last 3 nights you did not hear the cues and they did not wake you, and the "
              "volumes are at the \"never louder than\" cap (60 %): raise it in the options.");
}
