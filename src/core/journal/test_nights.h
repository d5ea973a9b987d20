#pragma once

#include <cstdint>
#include <vector>

#include "core/journal/journal_records.h"

// Which engaged stretches of the journal are nights. Trying the program out (engage, look,
// disengage) must not show up as nights in the morning report, the progress charts, the advice
// or the rates, yet the file keeps every stretch as it was lived: whether one was a test is
// read from what is stored, so journals written before this rule read the same way.
//
// A night had at least one episode or stayed engaged for kShortestNightSeconds. Anything else
// is a test. A stretch without episodes whose disengage was never recorded (the program was
// killed, or it is still engaged) counts as a test until it shows otherwise: the journal cannot
// tell how long it lasted.
inline constexpr int64_t kShortestNightSeconds = int64_t{30} * 60;

bool IsTestNight(const JournalNight& night);

// `nights` without the tests, in the same order: pointers into `nights`, which must outlive them.
// No night is copied (ten years of them hold some 20,000 episodes, each with its sounds' paths).
std::vector<const JournalNight*> WithoutTestNights(const std::vector<JournalNight>& nights);
