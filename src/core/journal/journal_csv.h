#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/journal/journal_records.h"

// The dream journal as CSV, for a spreadsheet or a script.
//
// RFC 4180: a header row, then one row per episode carrying its night's columns (and the night's
// report), and one row for a night without episodes (its episode columns empty). Records end
// with CR LF; a field holding a comma, a double quote, CR or LF is quoted, its quotes doubled;
// line breaks inside notes stay as they are. UTF-8 without a byte-order mark.
// Times are ISO 8601 local time with the offset ("2026-12-12T23:00:00+01:00"); an unknown time
// (0) is empty. Answers are "yes", "no" or empty; flags "yes" or "no". "test_night" marks a
// stretch that was only a test (see test_nights.h): the export keeps it, marked.
// "episode_room_check" is what the microphone made of the episode's cue ("heard in the room",
// "not heard in the room", "no microphone"), empty when it did not listen.
//
// Fields are written exactly as kept. A note or path beginning with "=", "+", "-" or "@" may be
// taken for a formula by a spreadsheet; the usual guard (a leading apostrophe) would change the
// data every other reader sees, and the text is the user's own (notes, the paths of their own
// sound files), so it is left as it is.
std::string JournalCsv(const std::vector<JournalNight>& nights);

// ISO 8601 local time with the offset from UTC; empty for 0.
std::string IsoLocalTime(int64_t time);
