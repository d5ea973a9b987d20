/*
 * Scans a temporary program Sounds folder and data Sounds folder into a BasicSoundFolderWalker and
 * checks which files become entries. ScanSoundFolder takes the walker, the subfolder name and the
 * two roots. The fixture's Program and Data helpers build paths under each root, and ScanChimes
 * scans "Chimes" under both. The tests cover which folders are skipped, which files count, the
 * order and duplicate flag across the two roots, one shared root, absent roots, and that each scan
 * replaces the last.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/sound/sound_folder_scan.h"
#include "scan_helpers.h"

namespace {

namespace fs = std::filesystem;

class SoundFolderScanTest : public testing::Test {
protected:
    std::string Program(const std::string& rest) { return dir.file("program/Sounds/" + rest); }
    std::string Data(const std::string& rest) { return dir.file("data/Sounds/" + rest); }
    // Program("") and Data("") end in "/" because rest is appended after "Sounds/", so the roots
    // are passed with a trailing separator.
    void ScanChimes() { ScanSoundFolder(chimes, "Chimes", Program(""), Data("")); }

    TempDir dir;
    BasicSoundFolderWalker chimes;
};

// Only "Junk" and "Old" in these three casings and "Disabled" with a capital are skipped, also
// when nested as in soft/Junk. Near misses such as "disabled", "jUnk" and "Older" are scanned, and
// entry names keep the relative folder with "/" and drop the extension.
TEST_F(SoundFolderScanTest, SkipsOnlyTheExactSetAsideFolderNames) {
    for (const char* folder : {"Junk", "JUNK", "junk", "Old", "OLD", "old", "Disabled"}) {
        Touch(Program("Chimes/") + folder + "/skipped.mp3");
    }
    for (const char* folder : {"disabled", "Archive", ".hidden", "jUnk", "Older"}) {
        Touch(Program("Chimes/") + folder + "/kept.mp3");
    }
    Touch(Program("Chimes/soft/bell.mp3"));
    Touch(Program("Chimes/soft/Junk/deeper.mp3"));
    ScanChimes();
    // A hidden folder (".hidden") holds no sounds.
    EXPECT_EQ(Sorted(Names(chimes)),
              Sorted({"disabled/kept", "Archive/kept", "jUnk/kept", "Older/kept", "soft/bell"}));
}

TEST_F(SoundFolderScanTest, FindsMp3FilesOnlyWhateverTheirLetterCase) {
    Touch(Program("Chimes/loud.MP3"));
    Touch(Program("Chimes/soft.mp3"));
    // None of these three becomes an entry: ".mp3" starts with a period, "mp3" has no extension,
    // and folder.mp3 below is a folder rather than a file.
    Touch(Program("Chimes/.mp3"));
    Touch(Program("Chimes/notes.txt"));
    Touch(Program("Chimes/mp3"));
    fs::create_directories(Program("Chimes/folder.mp3"));
    ScanChimes();
    EXPECT_EQ(Sorted(Names(chimes)), Sorted({"loud", "soft"}));  // ".mp3" is hidden
    for (int i = 0; i < chimes.EntryCount(); ++i) {
        EXPECT_TRUE(chimes.EntryAt(i)->enabled);
        // The entry's time must equal the file's own write time, read separately, not merely be
        // nonzero.
        EXPECT_GT(chimes.EntryAt(i)->LastWritten(), 0);
        EXPECT_EQ(chimes.EntryAt(i)->LastWritten(), ReadFileTime(chimes.EntryAt(i)->path));
    }
}

// Same-named files in both roots give two entries. The program root's copy comes first and is not
// flagged, while the data root's copy is flagged duplicate; y exists in one place only and is not
// flagged.
TEST_F(SoundFolderScanTest, ProgramFolderFirstThenDataFolderWithDuplicatesMarked) {
    Touch(Program("Chimes/x.mp3"));
    Touch(Data("Chimes/x.mp3"));
    Touch(Data("Chimes/y.mp3"));
    ScanChimes();
    std::vector<FoundFile*> xs;
    for (int i = 0; i < chimes.EntryCount(); ++i) {
        if (chimes.EntryAt(i)->name == "x") {
            xs.push_back(chimes.EntryAt(i));
        } else {
            EXPECT_FALSE(chimes.EntryAt(i)->duplicate);
        }
    }
    ASSERT_EQ(chimes.EntryCount(), 3);
    ASSERT_EQ(xs.size(), 2u);
    // The program root's x is entry 0, which shows the program root is listed before the data
    // root.
    EXPECT_EQ(chimes.EntryAt(0), xs[0]);
    EXPECT_EQ(xs[0]->path, Program("Chimes/x.mp3"));
    EXPECT_FALSE(xs[0]->duplicate);
    EXPECT_EQ(xs[1]->path, Data("Chimes/x.mp3"));
    EXPECT_TRUE(xs[1]->duplicate);
}

TEST_F(SoundFolderScanTest, PortableModeScansTheSharedFolderOnce) {
    Touch(Program("Chimes/x.mp3"));
    // With both roots equal, the folder is scanned once, so x is not listed twice or flagged
    // duplicate.
    ScanSoundFolder(chimes, "Chimes", Program(""), Program(""));
    EXPECT_EQ(Names(chimes), std::vector<std::string>({"x"}));
    // folders() reports the single scanned folder without the trailing separator the root was
    // given.
    EXPECT_EQ(chimes.folders(), dir.file("program/Sounds/Chimes"));
}

TEST_F(SoundFolderScanTest, MissingOrEmptyFoldersGiveAnEmptyListAndAreNotCreated) {
    ScanChimes();
    EXPECT_EQ(chimes.EntryCount(), 0);
    // Scanning absent folders leaves them absent.
    EXPECT_FALSE(fs::exists(Program("Chimes")));
    fs::create_directories(Data("Chimes"));
    ScanChimes();
    EXPECT_EQ(chimes.EntryCount(), 0);
    // Empty roots scan nothing and report no folder, instead of joining "" and "Chimes" into a
    // root-level path.
    ScanSoundFolder(chimes, "Chimes", "", "");  // folders not known yet: nothing, not "/Chimes"
    EXPECT_EQ(chimes.folders(), "");
}

TEST_F(SoundFolderScanTest, EachRescanStartsAfresh) {
    Touch(Program("Chimes/x.mp3"));
    ScanChimes();
    // The disabled flag is set on an entry that the next scan discards; the fresh entry for z
    // starts enabled.
    chimes.EntryAt(0)->enabled = false;
    fs::remove(Program("Chimes/x.mp3"));
    Touch(Program("Chimes/z.mp3"));
    ScanChimes();
    ASSERT_EQ(Names(chimes), std::vector<std::string>({"z"}));
    EXPECT_TRUE(chimes.EntryAt(0)->enabled);
}

}  // namespace
