#pragma once

#include <cstdint>
#include <string>

#include "core/util/clock.h"

// A span in words, largest parts first: "1 hours, 2 minutes". Units are always plural. Apart from
// the days, at most mostParts parts are shown. An empty result gives the fallback.
std::string TimeSpanText(double seconds, const std::string& fallback, int mostParts);

// The date of the event history: "Sat Dec 12, 2026" (short) or "Saturday December 12, 2026"
// (long), with time followed by " at 04:01am". Day and month names are in the user's language
// (LC_TIME); the C and English locales give these.
std::string NowText(bool longForm, bool withTime, const Clock& clock);
// The same for any wall-clock second.
std::string DateText(int64_t time, bool longForm, bool withTime);
// A time of day to the second, in the history's style: "11:41:07pm".
std::string ClockTimeText(int64_t time);
// A day in the same style, for a chart's axis: "Dec 07", or "Dec 07, 2026".
std::string MonthDayText(int64_t time, bool withYear);

// The stamp of log lines: "Saturday December 12, 2026 at 04:01:36 AM".
std::string NowStamp(const Clock& clock);
