// Whether tonight's cue is the one trained with: the sounds compared by content, against the
// last training that played a cue.
#include "core/journal/trained_cue_check.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

// Each test gets a fresh temp folder holding four sounds, each with its own bytes, plus "bell
// copy.mp3" with exactly bell's bytes, so a comparison by content can be told apart from one by
// name.
class TrainedCueCheckTest : public testing::Test {
protected:
    TrainedCueCheckTest() {
        for (const char* name : {"bell", "gong", "dream", "lucid"}) {
            WriteFile(dir.file(std::string(name) + ".mp3"), std::string("ID3 sound of ") + name);
        }
        WriteFile(dir.file("bell copy.mp3"), "ID3 sound of bell");
    }

    // Turns bare names into ".mp3" paths in the temp folder and fingerprints them; a name with no
    // file, such as "missing", is passed through unchanged, and the cases below expect
    // CheckTrainedCue to answer Unreadable for what that gives.
    std::optional<CueFingerprint> Cue(const std::vector<std::string>& chimes,
                                      const std::vector<std::string>& messages) {
        CueSounds sounds;
        for (const std::string& name : chimes) {
            sounds.chimes.push_back(dir.file(name + ".mp3"));
        }
        for (const std::string& name : messages) {
            sounds.messages.push_back(dir.file(name + ".mp3"));
        }
        return FingerprintCue(sounds);
    }

    // Only the start, the rounds and the cue vary between tests; the end is always 900 seconds
    // after the start, and rounds 0 stands for a session that played no round.
    TrainingRecord Training(int64_t startedAt, int64_t rounds, std::optional<CueFingerprint> cue) {
        return {0, startedAt, startedAt + 900, 15, rounds, rounds, true, std::move(cue)};
    }

    TempDir dir;
};

}  // namespace

// Each case fingerprints tonight's sounds and checks them against a single training recorded with
// "bell" as chime and "dream" as message.
TEST_F(TrainedCueCheckTest, TonightsSoundsAreComparedByContentWithTheTrainedOnes) {
    const std::vector<TrainingRecord> trained = {Training(1000, 4, Cue({"bell"}, {"dream"}))};
    // If the trained fingerprint were empty, every case below would exercise the no-cue path
    // instead of the comparison.
    ASSERT_TRUE(trained[0].cue.has_value());
    struct Case {
        const char* what;
        std::vector<std::string> chimes;
        std::vector<std::string> messages;
        TrainedCueVerdict verdict;
    };
    const Case cases[] = {
        {"the same chime and message", {"bell"}, {"dream"}, TrainedCueVerdict::Same},
        {"the same chime under another name", {"bell copy"}, {"dream"}, TrainedCueVerdict::Same},
        {"another chime", {"gong"}, {"dream"}, TrainedCueVerdict::Different},
        {"another message", {"bell"}, {"lucid"}, TrainedCueVerdict::Different},
        {"a second chime beside the trained one",
         {"bell", "gong"},
         {"dream"},
         TrainedCueVerdict::Different},
        {"no message at all", {"bell"}, {}, TrainedCueVerdict::Different},
        {"a chime that cannot be read", {"missing"}, {"dream"}, TrainedCueVerdict::Unreadable},
        {"a message that cannot be read", {"bell"}, {"missing"}, TrainedCueVerdict::Unreadable},
    };
    for (const Case& c : cases) {
        // The case's text names the failing row in the test output.
        EXPECT_EQ(CheckTrainedCue(trained, Cue(c.chimes, c.messages)), c.verdict) << c.what;
    }
    // The lists' order is the folders' name order, not part of the cue.
    const std::vector<TrainingRecord> two = {Training(1000, 4, Cue({"bell", "gong"}, {"dream"}))};
    // Trained with bell then gong, tonight gong then bell: Same is expected, so list order must
    // not change the verdict.
    EXPECT_EQ(CheckTrainedCue(two, Cue({"gong", "bell"}, {"dream"})), TrainedCueVerdict::Same);
}

TEST_F(TrainedCueCheckTest, TheLastTrainingThatPlayedARoundIsTheOneCompared) {
    const std::optional<CueFingerprint> bell = Cue({"bell"}, {"dream"});
    const std::optional<CueFingerprint> gong = Cue({"gong"}, {"dream"});
    struct Case {
        const char* what;
        std::vector<TrainingRecord> trainings;
        TrainedCueVerdict verdict;
    };
    // The vector's order is not time order: in "an older session with tonight's cue" the 2000
    // start is listed first, and it is compared (gong against bell, Different). In "a later
    // session that played no round" the 2000 session has rounds 0 and is skipped, so the 1000 bell
    // training gives Same. In the last case the newest played session has no cue, giving
    // TrainingCueUnknown rather than a fallback to the older gong.
    const Case cases[] = {
        {"no training at all", {}, TrainedCueVerdict::NoTraining},
        {"only a session cancelled before its first round",
         {Training(1000, 0, gong)},
         TrainedCueVerdict::NoTraining},
        {"an older session with tonight's cue",
         {Training(2000, 3, gong), Training(1000, 3, bell)},
         TrainedCueVerdict::Different},
        {"the latest with tonight's cue",
         {Training(1000, 3, gong), Training(2000, 3, bell)},
         TrainedCueVerdict::Same},
        {"a later session that played no round",
         {Training(1000, 3, bell), Training(2000, 0, gong)},
         TrainedCueVerdict::Same},
        {"the latest from before cues were recorded",
         {Training(1000, 3, gong), Training(2000, 3, std::nullopt)},
         TrainedCueVerdict::TrainingCueUnknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckTrainedCue(c.trainings, bell), c.verdict) << c.what;
    }
}

TEST_F(TrainedCueCheckTest, TheHashIsSixtyFourBitFnv1aOfTheBytesAsTheJournalKeepsIt) {
    // Known values of FNV-1a: a journal written by one version is read by the next.
    WriteFile(dir.file("empty"), "");
    WriteFile(dir.file("a"), "a");
    // The fixed hex strings pin the hash's output, so a journal written earlier still matches what
    // is computed now.
    EXPECT_EQ(ContentHash(dir.file("empty")), "cbf29ce484222325");
    EXPECT_EQ(ContentHash(dir.file("a")), "af63dc4c8601ec8c");
    // An unreadable path gives an empty string rather than a hash.
    EXPECT_EQ(ContentHash(dir.file("missing")), "");
    EXPECT_EQ(ContentHash(dir.path()), "");  // a folder is no sound
    // Bigger than one read.
    WriteFile(dir.file("big"), std::string(200000, 'x'));
    // The two files differ only in their very last byte, so the hash must cover the whole file and
    // not just one buffer.
    WriteFile(dir.file("big2"), std::string(199999, 'x') + "y");
    EXPECT_NE(ContentHash(dir.file("big")), ContentHash(dir.file("big2")));
    // Chime hashes are joined by a comma into the first field; an empty message list leaves the
    // second field empty.
    EXPECT_EQ(FingerprintCue({{dir.file("a"), dir.file("empty")}, {}}),
              (CueFingerprint{"af63dc4c8601ec8c,cbf29ce484222325", ""}));
}
