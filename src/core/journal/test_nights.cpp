#include "core/journal/test_nights.h"

#include <algorithm>
#include <iterator>

bool IsTestNight(const JournalNight& night) {
    if (!night.episodes.empty()) {
        return false;
    }
    const NightRecord& record = night.night;
    return record.disengagedAt == 0 ||
           record.disengagedAt - record.engagedAt < kShortestNightSeconds;
}

std::vector<JournalNight> WithoutTestNights(const std::vector<JournalNight>& nights) {
    std::vector<JournalNight> kept;
    kept.reserve(nights.size());
    std::copy_if(nights.begin(), nights.end(), std::back_inserter(kept),
                 [](const JournalNight& night) { return !IsTestNight(night); });
    return kept;
}
