/*
 * Turns time spans and wall-clock seconds into text for the event history, chart axes and log
 * stamps. Each date function converts its second through LocalTime into a std::tm. It then joins
 * day and month names, which follow the C library's LC_TIME, with fixed-width numbers from
 * snprintf. The am/pm marks and the span units are fixed English. NowText and NowStamp take the
 * current second from the Clock they are given.
 */
#include "core/util/time_text.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/util/text_utils.h"

namespace {

// A day or month name in the user's language (the C library's LC_TIME, which the program takes
// from the environment at start); the C and English locales give "Saturday", "Sat", "December",
// "Dec".
std::string Name(const std::tm& t, const char* format) {
    char buffer[128];
    // strftime answers 0 when the name does not fit in 128 bytes, and that gives an empty name.
    const size_t size = std::strftime(buffer, sizeof buffer, format, &t);
    return std::string(buffer, size);
}

int Hour12(int hour) {
    // Maps 0 to 12, 13 to 1 and 12 to 12.
    return hour % 12 == 0 ? 12 : hour % 12;
}

std::string Printf(const char* format, auto... values) {
    char buffer[128];
    // snprintf stops at 127 characters and always ends the text with a NUL, so returning the
    // buffer stays in bounds.
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

}  // namespace

std::string TimeSpanText(double seconds, const std::string& fallback, int mostParts) {
    // A negative span is shown by its size. Example: 3725.9 gives 0 days, 1 hour, 125.9 left, then
    // 2 minutes with 5.9 left.
    double rest = std::fabs(seconds);
    const double days = std::trunc(rest / 86400);
    rest -= days * 86400;
    const double hours = std::trunc(rest / 3600);
    rest -= hours * 3600;
    const double minutes = std::trunc(rest / 60);
    rest -= minutes * 60;

    std::string text;
    int parts = 0;
    auto add = [&](double value, const char* unit) {
        if (!text.empty()) {
            text += ", ";
        }
        text += IntToText(static_cast<long long>(value)) + unit;
        ++parts;
    };
    // Days are added whatever mostParts is, so the days plus mostParts other parts may appear.
    // Example: 3725.9 with mostParts 2 gives "1 hours, 2 minutes".
    if (days > 0) {
        add(days, " days");
    }
    if (hours > 0 && parts < mostParts) {
        add(hours, " hours");
    }
    if (minutes > 0 && parts < mostParts) {
        add(minutes, " minutes");
    }
    // A fraction still counts, so 0.4 gives "0 seconds", not the fallback. Only an exact 0 (or no
    // part allowed) reaches the fallback.
    if (rest > 0 && parts < mostParts) {
        add(std::trunc(rest), " seconds");
    }
    return text.empty() ? fallback : text;
}

std::string NowText(bool longForm, bool withTime, const Clock& clock) {
    return DateText(clock.Now(), longForm, withTime);
}

std::string MonthDayText(int64_t time, bool withYear) {
    const std::tm t = LocalTime(time);
    // tm_year counts years from 1900.
    return Name(t, "%b") + Printf(" %02d", t.tm_mday) +
           (withYear ? Printf(", %04d", t.tm_year + 1900) : std::string());
}

std::string DateText(int64_t time, bool longForm, bool withTime) {
    const std::tm t = LocalTime(time);
    std::string text = Name(t, longForm ? "%A" : "%a") + " " + Name(t, longForm ? "%B" : "%b") +
                       Printf(" %02d, %04d", t.tm_mday, t.tm_year + 1900);
    if (withTime) {
        text +=
            Printf(" at %02d:%02d%s", Hour12(t.tm_hour), t.tm_min, t.tm_hour < 12 ? "am" : "pm");
    }
    return text;
}

std::string ClockTimeText(int64_t time) {
    const std::tm t = LocalTime(time);
    return Printf("%02d:%02d:%02d%s", Hour12(t.tm_hour), t.tm_min, t.tm_sec,
                  t.tm_hour < 12 ? "am" : "pm");
}

std::string NowStamp(const Clock& clock) {
    const std::tm t = LocalTime(clock.Now());
    return Name(t, "%A") + " " + Name(t, "%B") +
           Printf(" %02d, %04d at %02d:%02d:%02d %s", t.tm_mday, t.tm_year + 1900,
                  Hour12(t.tm_hour), t.tm_min, t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
}
