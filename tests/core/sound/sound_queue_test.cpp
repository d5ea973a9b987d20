/*
 * Tests the sound queue against a fake audio backend. Queuing a file starts it at once when
 * nothing plays and the running-normally hook allows it; otherwise the file waits in
 * PendingSounds. Each completion the backend delivers through EndPlaying starts the next sound in
 * order. The fixture's hooks record the running flag, the error texts and how often the queue ran
 * dry, and Started reads the backend's "volume" log, one "<path> <volume>" line per sound begun.
 */
#include "core/sound/sound_queue.h"

#include <gtest/gtest.h>

#include "support/fake_audio.h"
#include "support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

class SoundQueueTest : public testing::Test {
protected:
    // The three hooks are, in order: whether the program runs normally, where error texts go, and
    // what runs when the last sound ends by itself. They capture this, and queue is declared last,
    // so it is built after the members they read and destroyed before them.
    SoundQueueTest()
        : queue(backend, {[this] { return runningNormally; },
                          [this](const std::string& text) { errors.push_back(text); },
                          [this] { ++ranDry; }}) {
        // The semicolon name checks that a path is never split at ';'.
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "semi;colon.mp3"}) {
            WriteFile(dir.file(name), "sound");
        }
    }

    // The sounds started so far with the volume each got, "<path> <volume>".
    Lines Started() const { return backend.Lines("volume"); }
    // The sounds still queued, "<path> <volume>".
    Lines Pending() const {
        Lines lines;
        for (const SoundQueue::QueuedSound& sound : queue.PendingSounds()) {
            lines.push_back(sound.path + " " + std::to_string(sound.volume));
        }
        return lines;
    }

    TempDir dir;
    FakeAudioBackend backend;
    bool runningNormally = true;
    Lines errors;
    int ranDry = 0;
    SoundQueue queue;
};

TEST_F(SoundQueueTest, PlaysQueuedSoundsInOrderEachAtItsOwnVolume) {
    queue.QueueSoundFile(dir.file("a.mp3"), 500);
    queue.QueueSoundFile(dir.file("b.mp3"), 1000);
    queue.QueueSoundFile(dir.file("c.mp3"), 0);
    // Only the first queued sound starts at once, so the other two stay pending; a volume of 0 is
    // kept as given.
    EXPECT_EQ(Pending(), Lines({dir.file("b.mp3") + " 1000", dir.file("c.mp3") + " 0"}));
    EXPECT_EQ(Started(), Lines({dir.file("a.mp3") + " 500"}));
    EXPECT_TRUE(queue.IsSoundPlaying());

    // Each completion makes the queue start the next sound, so three calls play a, b and c out.
    ASSERT_TRUE(backend.EndPlaying());
    ASSERT_TRUE(backend.EndPlaying());
    ASSERT_TRUE(backend.EndPlaying());
    EXPECT_EQ(Started(), Lines({dir.file("a.mp3") + " 500", dir.file("b.mp3") + " 1000",
                                dir.file("c.mp3") + " 0"}));
    EXPECT_FALSE(queue.IsSoundPlaying());
    EXPECT_TRUE(queue.PendingSounds().empty());
    EXPECT_TRUE(errors.empty());
    // One player at a time: the finished ones are gone.
    EXPECT_LE(backend.devices.size(), 1u);
}

TEST_F(SoundQueueTest, WaitsWhileNotRunningNormallyAndStartsAtTheNextQueueing) {
    // Nothing retries by itself: the waiting sound starts only at the next QueueSoundFile, oldest
    // first, so b then waits behind a.
    runningNormally = false;
    queue.QueueSoundFile(dir.file("a.mp3"), 300);
    EXPECT_TRUE(Started().empty());
    EXPECT_EQ(Pending(), Lines({dir.file("a.mp3") + " 300"}));

    runningNormally = true;
    queue.QueueSoundFile(dir.file("b.mp3"), 400);
    EXPECT_EQ(Started(), Lines({dir.file("a.mp3") + " 300"}));
    EXPECT_EQ(Pending(), Lines({dir.file("b.mp3") + " 400"}));
}

TEST_F(SoundQueueTest, ACompletionWhileNotRunningNormallyLeavesTheRestWaiting) {
    queue.QueueSoundFile(dir.file("a.mp3"), 300);
    queue.QueueSoundFile(dir.file("b.mp3"), 400);
    runningNormally = false;
    // A completion while the flag is off starts nothing, so b stays queued.
    ASSERT_TRUE(backend.EndPlaying());
    EXPECT_EQ(Started().size(), 1u);
    EXPECT_EQ(Pending(), Lines({dir.file("b.mp3") + " 400"}));
}

TEST_F(SoundQueueTest, StopAllSoundsSilencesForGood) {
    queue.QueueSoundFile(dir.file("a.mp3"), 300);
    queue.QueueSoundFile(dir.file("b.mp3"), 400);
    queue.StopAllSounds();
    EXPECT_TRUE(queue.PendingSounds().empty());
    EXPECT_EQ(queue.player(), nullptr);
    EXPECT_FALSE(queue.IsSoundPlaying());
    EXPECT_FALSE(backend.EndPlaying());  // no completion is pending any more
    EXPECT_EQ(Started().size(), 1u);
    // Only a had started, so it is the sound the stop was sent to.
    EXPECT_EQ(backend.Lines("stop").back(), dir.file("a.mp3"));
}

TEST_F(SoundQueueTest, APathKeepsItsOwnSemicolons) {
    queue.QueueSoundFile(dir.file("semi;colon.mp3"), 700);
    EXPECT_EQ(Started(), Lines({dir.file("semi;colon.mp3") + " 700"}));
    EXPECT_TRUE(errors.empty());
}

// Any byte but "/" and NUL may be in a Linux file name: each queued file plays whole, at its
// own volume.
TEST_F(SoundQueueTest, FileNamesWithLineBreaksAndSemicolonsPlayWhole) {
    // These names hold a line break, semicolons and edge spaces; each path must reach the backend
    // unchanged.
    const std::string lineBreak = dir.file("two\nlines.mp3");
    const std::string both = dir.file("a;1\nb;2.mp3");
    WriteFile(lineBreak, "sound");
    WriteFile(both, "sound");
    WriteFile(dir.file(" spaced.mp3 "), "sound");
    queue.QueueSoundFile(lineBreak, 250);
    queue.QueueSoundFile(both, 400);
    queue.QueueSoundFile(dir.file(" spaced.mp3 "), 500);
    // Two completions end the first two sounds, and Started also lists the third, which is now
    // playing.
    ASSERT_TRUE(backend.EndPlaying());
    ASSERT_TRUE(backend.EndPlaying());
    EXPECT_EQ(Started(),
              Lines({lineBreak + " 250", both + " 400", dir.file(" spaced.mp3 ") + " 500"}));
    EXPECT_EQ(errors, Lines({}));
}

TEST_F(SoundQueueTest, AFileThatCannotBeOpenedIsReportedAndTheNextOnePlays) {
    // The open failure is reported as "<code> - <text>" and skipped without waiting for a
    // completion, so b starts within the same QueueSoundFile call.
    backend.openFailures[dir.file("a.mp3")] = DeviceResult::Failure(277, "Damaged file");
    queue.QueueSoundFile(dir.file("a.mp3"), 300);
    queue.QueueSoundFile(dir.file("b.mp3"), 400);
    EXPECT_EQ(errors, Lines({"277 - Damaged file"}));
    EXPECT_EQ(Started(), Lines({dir.file("b.mp3") + " 400"}));
    EXPECT_TRUE(queue.PendingSounds().empty());
}

TEST_F(SoundQueueTest, AnErrorWhilePlayingIsReportedAndTheNextOnePlays) {
    queue.QueueSoundFile(dir.file("a.mp3"), 300);
    queue.QueueSoundFile(dir.file("b.mp3"), 400);
    ASSERT_TRUE(backend.EndPlaying(DeviceResult::Failure(7, "Decoding failed")));
    EXPECT_EQ(errors, Lines({"7 - Decoding failed"}));
    EXPECT_EQ(Started().back(), dir.file("b.mp3") + " 400");
}

TEST_F(SoundQueueTest, AnErrorHookThatStopsEverythingEndsTheQueue) {
    // target points at queue only so the hook can be built before stopping exists; it is then
    // repointed, so the error hook stops the very queue that is reporting, from inside its own
    // advance.
    SoundQueue* target = &queue;
    SoundQueue stopping(
        backend, {[] { return true; }, [&](const std::string&) { target->StopAllSounds(); }, {}});
    target = &stopping;
    backend.openFailures[dir.file("a.mp3")] = DeviceResult::Failure(1, "bad");
    stopping.QueueSoundFile(dir.file("b.mp3"), 100);
    stopping.QueueSoundFile(dir.file("a.mp3"), 100);
    stopping.QueueSoundFile(dir.file("c.mp3"), 100);
    ASSERT_TRUE(backend.EndPlaying());  // b ends, a fails, the hook empties the queue
    EXPECT_TRUE(stopping.PendingSounds().empty());
    // c never starts, though it was queued after the failing a.
    EXPECT_EQ(Started(), Lines({dir.file("b.mp3") + " 100"}));
}

}  // namespace

// The queue tells once when its last sound has ended by itself, played out or failed, and never
// for a stop (whose caller says what it did).
TEST_F(SoundQueueTest, TellsWhenTheLastSoundHasEndedByItself) {
    queue.QueueSoundFile(dir.file("a.mp3"), 500);
    queue.QueueSoundFile(dir.file("b.mp3"), 500);
    ASSERT_TRUE(backend.EndPlaying());
    EXPECT_EQ(ranDry, 0);  // b plays
    // A failed last sound counts as ending by itself, so ranDry rises to 1.
    ASSERT_TRUE(backend.EndPlaying(DeviceResult::Failure(263, "bad file")));
    EXPECT_EQ(ranDry, 1);

    queue.QueueSoundFile(dir.file("c.mp3"), 500);
    // A stop with c playing leaves ranDry unchanged.
    queue.StopAllSounds();
    EXPECT_EQ(ranDry, 1);
}
