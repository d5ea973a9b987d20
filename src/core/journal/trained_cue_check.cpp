/*
 * Turns the enabled chimes and messages into a content fingerprint and judges it against the last
 * training's. EnabledFiles gathers the paths and ContentHash hashes each file. FingerprintCue
 * joins each set's sorted hashes, either directly or on a detached thread through
 * FingerprintCueInBackground. CheckTrainedCue picks the verdict, and TrainedWithVerdict combines
 * it with the journal's time rule.
 */
#include "core/journal/trained_cue_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Sorted, so the lists' order (the folders' name order) does not matter; joined with ",".
std::optional<std::string> HashSet(const std::vector<std::string>& paths) {
    std::vector<std::string> hashes;
    for (const std::string& path : paths) {
        std::string hash = ContentHash(path);
        // One unreadable file spoils the whole set, so a fingerprint is never built from part of
        // the cue.
        if (hash.empty()) {
            return std::nullopt;
        }
        hashes.push_back(std::move(hash));
    }
    // Sorting makes the text independent of list order: files hashing to b then a join the same as
    // a then b.
    std::sort(hashes.begin(), hashes.end());
    std::string joined;
    for (const std::string& hash : hashes) {
        joined += (joined.empty() ? "" : ",") + hash;
    }
    return joined;
}

}  // namespace

std::vector<std::string> EnabledFiles(const BasicSoundFolderWalker& list) {
    std::vector<std::string> files;
    for (int i = 0; i < list.EntryCount(); ++i) {
        if (list.EntryAt(i)->enabled) {
            files.push_back(list.EntryAt(i)->path);
        }
    }
    return files;
}

std::string ContentHash(const std::string& path) {
    std::error_code error;
    // The error_code form does not throw; a missing path or a folder reads as unreadable.
    if (!std::filesystem::is_regular_file(path, error)) {
        return {};
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {};
    }
    constexpr uint64_t kOffsetBasis = 14695981039346656037ULL;
    constexpr uint64_t kPrime = 1099511628211ULL;
    uint64_t hash = kOffsetBasis;
    std::array<char, 65536> buffer{};
    // The last read stops short and fails the stream, but gcount still gives the bytes it got, so
    // they are hashed before the loop ends.
    while (file) {
        file.read(buffer.data(), buffer.size());
        const std::streamsize got = file.gcount();
        for (std::streamsize i = 0; i < got; ++i) {
            hash ^= static_cast<unsigned char>(buffer[static_cast<size_t>(i)]);
            hash *= kPrime;
        }
    }
    // Reaching the end also leaves the stream failed; only bad() marks a real read error.
    if (file.bad()) {
        return {};
    }
    std::array<char, 17> text{};
    // Zero padding keeps the width fixed: a hash of 0xab prints as 00000000000000ab, in 16 digits
    // plus the terminator the buffer holds.
    std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(hash));
    return text.data();
}

std::optional<CueFingerprint> FingerprintCue(const CueSounds& sounds) {
    std::optional<std::string> chimes = HashSet(sounds.chimes);
    std::optional<std::string> messages = HashSet(sounds.messages);
    if (!chimes || !messages) {
        return std::nullopt;
    }
    return CueFingerprint{std::move(*chimes), std::move(*messages)};
}

std::future<std::optional<CueFingerprint>> FingerprintCueInBackground(CueSounds sounds) {
    // A packaged task's future does not wait for its thread when it goes, as std::async's does.
    std::packaged_task<std::optional<CueFingerprint>()> task(
        [sounds = std::move(sounds)] { return FingerprintCue(sounds); });
    std::future<std::optional<CueFingerprint>> answer = task.get_future();
    // The thread owns the task and the future shares its state, so detaching leaves the answer
    // reachable.
    std::thread(std::move(task)).detach();
    return answer;
}

TrainedCueVerdict CheckTrainedCue(const std::vector<TrainingRecord>& trainings,
                                  const std::optional<CueFingerprint>& tonight) {
    const TrainingRecord* last = nullptr;
    for (const TrainingRecord& training : trainings) {
        // Sessions with no rounds are skipped; with equal start times the later one in the list
        // wins.
        if (training.roundsPlayed > 0 &&
            (last == nullptr || training.startedAt >= last->startedAt)) {
            last = &training;
        }
    }
    if (last == nullptr) {
        return TrainedCueVerdict::NoTraining;
    }
    if (!last->cue) {
        return TrainedCueVerdict::TrainingCueUnknown;
    }
    if (!tonight) {
        return TrainedCueVerdict::Unreadable;
    }
    return *last->cue == *tonight ? TrainedCueVerdict::Same : TrainedCueVerdict::Different;
}

// A recent training with Different, NoTraining or Unreadable counts as untrained, and no verdict
// helps without a recent training.
bool TrainedWithVerdict(bool recentTraining, TrainedCueVerdict verdict) {
    return recentTraining &&
           (verdict == TrainedCueVerdict::Same || verdict == TrainedCueVerdict::TrainingCueUnknown);
}
