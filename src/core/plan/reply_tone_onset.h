#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// Finds when the sleeper fell asleep without a sensor: after a delay, a very soft tone plays every
// few minutes at random and the sleeper answers it (any key, a click, the tray icon) while still
// awake. A tone counts as missed when no answer has come by the time the next tone is due; two
// missed tones in a row put sleep onset at the first of them. When no onset is found within the
// search time, onset is taken as the start plus a fixed fallback and marked as a fallback. Onset
// is never before the latest answer: whoever answered was awake then.
//
// All times are wall-clock seconds; the object only decides, the caller plays the tones.
class ReplyToneOnset {
public:
    struct Timing {
        int64_t firstToneDelaySeconds = int64_t{10} * 60;
        int minGapSeconds = 2 * 60;
        int maxGapSeconds = 4 * 60;
        int64_t searchSeconds = int64_t{90} * 60;
        int64_t fallbackOnsetSeconds = int64_t{20} * 60;
    };
    struct Onset {
        int64_t time = 0;
        // True when no onset was found and the fallback time was taken.
        bool fallback = false;
    };
    // A whole number in [low, high], every value equally likely.
    using RandomFunction = std::function<int(int low, int high)>;

    ReplyToneOnset(int64_t start, const Timing& timing, RandomFunction random);

    // When the next tone is due; nothing once the onset is known.
    std::optional<int64_t> NextToneDue() const;
    // The tone that was due has played at `now`; the next one is drawn.
    void TonePlayed(int64_t now);
    // The sleeper answered at `now`: the latest tone played counts as answered, and onset comes
    // no earlier than `now`.
    void Replied(int64_t now);
    // Decides at `now` (call it at every check); once found, the onset stays the same.
    std::optional<Onset> Check(int64_t now);

    int64_t Start() const { return start_; }

private:
    void Decide(int64_t now);

    int64_t start_;
    Timing timing_;
    RandomFunction random_;
    int64_t nextToneDue_;
    // The latest tone played and whether it was answered.
    std::optional<int64_t> lastTone_;
    bool lastToneAnswered_ = false;
    // The first of the missed tones in a row, when the latest tone decided was missed.
    std::optional<int64_t> firstMissed_;
    // The latest answer, tone or not: the sleeper was awake then.
    std::optional<int64_t> lastReply_;
    std::optional<Onset> onset_;
};
