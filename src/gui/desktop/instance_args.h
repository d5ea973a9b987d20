#pragma once

#include <QByteArray>
#include <QStringList>

// The arguments a second copy hands to the running one, and what the running one does with them.
// A second copy passes at most 10 arguments of at most 300 characters each; the rest never reaches
// the running copy, whatever the sender does, because the receiver cuts again.

inline constexpr int kMaxHandedOverArgs = 10;
inline constexpr int kMaxHandedOverArgLength = 300;
// The largest message the running copy reads: 10 arguments of 300 characters, each up to four
// bytes in UTF-8, with their separators. Anything longer is not from a copy of this program.
inline constexpr int kMaxHandOverBytes = kMaxHandedOverArgs * (kMaxHandedOverArgLength * 4 + 1);

// The first 10 arguments, each cut to 300 characters (never halfway through a character).
QStringList CutHandedOverArgs(const QStringList& args);

// The message body: each argument in UTF-8 followed by a NUL (no argument can hold one).
QByteArray EncodeHandedOverArgs(const QStringList& args);
QStringList DecodeHandedOverArgs(const QByteArray& body);

enum class InstanceArgsAction { None, Restore, Hide };

// What a second copy's arguments ask of the running copy: "-show" restores (and wins over
// "-minimize"), "-minimize" hides; both compared without regard to case, anywhere in the list.
// "-folder" and its value have no effect, nor has any other argument.
InstanceArgsAction ActionForHandedOverArgs(const QStringList& args);
