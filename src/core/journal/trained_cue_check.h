#pragma once

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "core/journal/journal_records.h"
#include "core/sound/sound_folder_walker.h"

// Whether tonight's cue is the one the sleeper trained with: a cue helps only when it is the
// sound learnt before sleep, so a night whose cue differs from the last training's counts as
// untrained.
//
// Decided here:
// - A cue is what an episode (and a training round) draws from: the enabled chimes and the
//   enabled messages, each episode picking one of each at random. So the cue is the two sets,
//   compared by the files' contents: renaming or moving a file keeps the cue, re-recording a
//   message under the same name changes it, and enabling a second chime beside the trained one
//   changes it too (some nights would play a sound never trained).
// - A training's cue is the lists as they stood when the session started.
// - The last training is the latest session that played at least one round: one cancelled during
//   its opening instruction played no cue and trained nothing.
// - With no training recorded at all there is nothing to compare and nothing to say: the night
//   is untrained, as it always was without a training, and the sleeper who never trains is not
//   told so every night.
// - A training from before cues were recorded cannot be compared: the night is judged by the
//   time of its training alone, as before.
// - A cue file that cannot be read tonight cannot be shown to be the trained one: the night is
//   untrained, without the warning (the episode reports the file itself).
enum class TrainedCueVerdict {
    Same,                // tonight's cue is the last training's
    Different,           // it is not: said once, at the engage, and the night is untrained
    NoTraining,          // no training has played a cue
    TrainingCueUnknown,  // the last training's cue was not recorded
    Unreadable,          // a file of tonight's cue cannot be read
};

// Said (history, log and balloon) when the night is engaged with a cue other than the trained one.
inline constexpr const char* kUntrainedCueText = "Tonight's cue is not the one you trained with";

// The files a cue draws from, by full path.
struct CueSounds {
    std::vector<std::string> chimes;
    std::vector<std::string> messages;
};

// The full paths of a sound list's enabled entries, in list order.
std::vector<std::string> EnabledFiles(const BasicSoundFolderWalker& list);

// The hash of a file's bytes: 16 hexadecimal digits of 64-bit FNV-1a, stable across versions and
// machines (the journal keeps it). Empty when the file cannot be read.
std::string ContentHash(const std::string& path);

// Reads every file of the cue; none when one cannot be read. It reads files, so it runs off the
// window's thread.
std::optional<CueFingerprint> FingerprintCue(const CueSounds& sounds);

// FingerprintCue on a thread of its own. The answer never waits: a caller that gives up on it
// before it is ready leaves the thread to finish alone.
std::future<std::optional<CueFingerprint>> FingerprintCueInBackground(CueSounds sounds);

// The verdict on tonight's cue against the trainings recorded before the engage (any order).
TrainedCueVerdict CheckTrainedCue(const std::vector<TrainingRecord>& trainings,
                                  const std::optional<CueFingerprint>& tonight);

// Whether the night counts as trained: a recent training (the journal's time rule) whose cue is
// tonight's, or whose cue is not known.
bool TrainedWithVerdict(bool recentTraining, TrainedCueVerdict verdict);
