/*
 * Tells test nights from real ones and filters the tests out of a journal.
 */
#include "core/journal/test_nights.h"

bool IsTestNight(const JournalNight& night) {
    if (!night.episodes.empty()) {
        return false;
    }
    const NightRecord& record = night.night;
    // Zero means no disengage was recorded; engaged at 1000 and disengaged at 2000 is 1000
    // seconds, under 1800, so it is a test.
    return record.disengagedAt == 0 ||
           record.disengagedAt - record.engagedAt < kShortestNightSeconds;
}

std::vector<const JournalNight*> WithoutTestNights(const std::vector<JournalNight>& nights) {
    std::vector<const JournalNight*> kept;
    kept.reserve(nights.size());
    for (const JournalNight& night : nights) {
        if (!IsTestNight(night)) {
            kept.push_back(&night);
        }
    }
    return kept;
}
