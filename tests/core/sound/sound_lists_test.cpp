/*
 * Drives SoundLists through fakes. The disabled-name lines for chimes and messages live in fixture
 * fields behind getter and setter lambdas, the beep, stop-all and play calls are logged as text,
 * and two FakeListView objects stand in for the check-box lists. RefreshSoundLists scans both
 * folders, marks entries disabled from the lines and fills the views. RecordSoundListChecks reads
 * the check marks back into the entries and the lines. The fixture sets the folders and views in
 * its constructor, before any test runs.
 */
#include "core/sound/sound_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// A check-box list that keeps its items in memory.
class FakeListView : public SoundListView {
public:
    // data holds the entry's index in the walker: the first entry's item carries 0, and an item
    // with data 1 and no such entry draws a beep.
    struct Item {
        std::string caption;
        bool checked;
        int data;
    };
    void Clear() override { items.clear(); }
    void AddItem(const std::string& caption, bool checked, int data) override {
        items.push_back({caption, checked, data});
    }
    int ItemCount() const override { return static_cast<int>(items.size()); }
    // at() throws for a position outside the items instead of reading past them.
    bool IsItemChecked(int position) const override { return items.at(position).checked; }
    // An empty optional stands for no selection.
    std::optional<int> SelectedItemData() const override { return selected; }

    std::vector<Item> items;
    std::optional<int> selected;
};

void Touch(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, "mp3");
}

class SoundListsTest : public testing::Test {
protected:
    // The arguments run in this order: chime lines getter and setter, message lines getter and
    // setter, beep, stop all, and play with a path and volume. The chime setter uses a comma
    // expression to store the lines and also count the write, so a test can tell whether anything
    // was written.
    SoundListsTest()
        : lists({{[this] { return disabledChimes; },
                  [this](const Lines& lines) { disabledChimes = lines, ++chimeWrites; }},
                 {[this] { return disabledMessages; },
                  [this](const Lines& lines) { disabledMessages = lines; }},
                 [this] { calls.push_back("beep"); },
                 [this] { calls.push_back("stop all"); },
                 [this](const std::string& path, int volume) {
                     calls.push_back("play " + path + " " + std::to_string(volume));
                 }}) {
        // The program root is given without a trailing "/" and the data root with one; both forms
        // are covered.
        lists.SetSoundFolders(dir.file("program/Sounds"), dir.file("data/Sounds/"));
        lists.SetListViews(&chimeView, &messageView);
    }

    // Scans the given chime files (relative to the program's Chimes folder) into the lists.
    void ScanChimes(const Lines& files) {
        for (const std::string& file : files) {
            Touch(dir.file("program/Sounds/Chimes/" + file));
        }
        lists.RefreshSoundLists();
    }

    FoundFile* EntryNamed(const std::string& name) {
        for (int i = 0; i < lists.chimes().EntryCount(); ++i) {
            if (lists.chimes().EntryAt(i)->name == name) {
                return lists.chimes().EntryAt(i);
            }
        }
        ADD_FAILURE() << "no entry " << name;
        // After reporting the failure, it returns a static placeholder so the caller can still
        // dereference the result.
        static FoundFile none;
        return &none;
    }

    Lines Captions(const FakeListView& view) const {
        Lines captions;
        for (const auto& item : view.items) {
            // Each caption is followed by its check state, so one vector shows both order and
            // checks.
            captions.push_back(item.caption + (item.checked ? " [x]" : " [ ]"));
        }
        return captions;
    }

    TempDir dir;
    Lines disabledChimes;
    Lines disabledMessages;
    int chimeWrites = 0;
    Lines calls;
    FakeListView chimeView;
    FakeListView messageView;
    // lists is declared after the fields its lambdas and the views use, so those fields are
    // constructed before it and destroyed after it.
    SoundLists lists;
};

TEST_F(SoundListsTest, RefreshAppliesDisabledLinesIgnoringCaseAndFillsTheViews) {
    // "SOFT/Bell" disables soft/bell although the letter case differs. "gone-long-ago" matches no
    // file and is ignored, and the message, with no line, is shown checked.
    disabledChimes = {"SOFT/Bell", "gone-long-ago"};
    Touch(dir.file("data/Sounds/Messages/dream.mp3"));
    ScanChimes({"soft/bell.mp3"});
    EXPECT_EQ(Captions(chimeView), Lines({"soft/bell [ ]"}));
    EXPECT_EQ(Captions(messageView), Lines({"dream [x]"}));
    EXPECT_EQ(chimeView.items[0].data, 0);
    EXPECT_FALSE(lists.chimes().EntryAt(0)->enabled);
}

TEST_F(SoundListsTest, RecordingChecksKeepsOneLinePerDisabledNameAndLeavesOthersAlone) {
    disabledChimes = {"gone-long-ago"};
    ScanChimes({"a.mp3", "b.mp3"});
    for (auto& item : chimeView.items) {
        item.checked = item.caption != "a";
    }
    // Recording twice still leaves a single "a" line. The unmatched line is kept and the new one
    // is appended after it.
    lists.RecordSoundListChecks();
    lists.RecordSoundListChecks();
    EXPECT_EQ(disabledChimes, Lines({"gone-long-ago", "a"}));
    EXPECT_FALSE(EntryNamed("a")->enabled);
    EXPECT_TRUE(EntryNamed("b")->enabled);

    const int writes = chimeWrites;
    lists.RecordSoundListChecks();
    // A record that changes nothing does not call the chime setter.
    EXPECT_EQ(chimeWrites, writes);  // nothing changed, nothing written

    for (auto& item : chimeView.items) {
        item.checked = true;
    }
    lists.RecordSoundListChecks();
    EXPECT_EQ(disabledChimes, Lines({"gone-long-ago"}));
    EXPECT_EQ(disabledMessages, Lines());
}

// Both entries named x share the one line "x". Items are recorded in order, so the checked second
// item removes the line the unchecked first item added.
TEST_F(SoundListsTest, TwoFilesOfOneNameShareALineAndTheLaterCheckDecides) {
    Touch(dir.file("program/Sounds/Chimes/x.mp3"));
    Touch(dir.file("data/Sounds/Chimes/x.mp3"));
    lists.RefreshSoundLists();
    ASSERT_EQ(chimeView.ItemCount(), 2);
    chimeView.items[0].checked = false;
    lists.RecordSoundListChecks();
    EXPECT_EQ(disabledChimes, Lines());  // the later, checked item removed the line again
    chimeView.items[1].checked = false;
    lists.RecordSoundListChecks();
    EXPECT_EQ(disabledChimes, Lines({"x"}));
    lists.RefreshSoundLists();
    // After a refresh, the one "x" line shows both same-named items unchecked.
    EXPECT_EQ(Captions(chimeView), Lines({"x [ ]", "x [ ]"}));
}

TEST_F(SoundListsTest, SetEntryEnabledBeepsForAnIndexOutsideTheList) {
    ScanChimes({"a.mp3"});
    Lines lines;
    // Index 1 is past the single entry and -1 is below zero. Each draws a beep and leaves the
    // lines untouched.
    lists.SetEntryEnabled(lists.chimes(), 1, false, lines);
    lists.SetEntryEnabled(lists.chimes(), -1, false, lines);
    EXPECT_EQ(calls, Lines({"beep", "beep"}));
    EXPECT_TRUE(lines.empty());
    // A view still showing an item whose entry is gone beeps for it when recorded.
    chimeView.AddItem("stale", false, 1);
    lists.RecordSoundListChecks();
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(disabledChimes, Lines());
}

// Files that differ only after their first period have names, and disabled flags, of their own;
// a line written by an older version for a name without a further period still means that file.
TEST_F(SoundListsTest, DisabledLinesTellFilesWithSeveralPeriodsApart) {
    // "bell.loud" disables only bell.loud and "gong" disables only gong; bell.soft and gong.x stay
    // enabled.
    disabledChimes = {"bell.loud", "gong"};
    ScanChimes({"bell.soft.mp3", "bell.loud.mp3", "gong.mp3", "gong.x.mp3"});
    std::vector<std::pair<std::string, bool>> shown;
    for (const FakeListView::Item& item : chimeView.items) {
        shown.emplace_back(item.caption, item.checked);
    }
    EXPECT_EQ(shown,
              (std::vector<std::pair<std::string, bool>>{
                  {"bell.loud", false}, {"bell.soft", true}, {"gong", false}, {"gong.x", true}}));
}

// Every enabled file is equally likely: with three, four or five enabled the old rounding gave the
// ends half weight.
TEST_F(SoundListsTest, RandomChoiceIsUniformAmongEnabledFiles) {
    ScanChimes({"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3"});
    BasicSoundFolderWalker& list = lists.chimes();
    for (int enabledCount : {2, 3, 4, 5}) {
        SCOPED_TRACE(enabledCount);
        // Disabled entries sit between enabled ones, so the count runs over enabled ones only.
        const std::vector<int> order = {0, 2, 4, 1, 3, 5};
        const std::set<int> on(order.begin(), order.begin() + enabledCount);
        Lines enabled;
        for (int i = 0; i < list.EntryCount(); ++i) {
            list.EntryAt(i)->enabled = on.count(i) != 0;
            if (list.EntryAt(i)->enabled) {
                enabled.push_back(list.EntryAt(i)->path);
            }
        }
        ASSERT_EQ(static_cast<int>(enabled.size()), enabledCount);
        std::map<std::string, int> counts;
        // The spread of a share p over n draws is sqrt(p(1-p)/n): about 0.0020 at p = 1/2 and
        // 0.0016 at p = 1/5, against a tolerance of 0.015.
        const int draws = 60000;
        for (int i = 0; i < draws; ++i) {
            ++counts[ChooseRandomEnabledFile(list)];
        }
        EXPECT_EQ(counts.size(), enabled.size());
        for (const std::string& path : enabled) {
            // About eight standard deviations at 60,000 draws.
            EXPECT_NEAR(counts[path] / double(draws), 1.0 / enabledCount, 0.015) << path;
        }
        // The pick counts the enabled entries only, from 1.
        const auto last = [](int, int high) { return high; };
        EXPECT_EQ(ChooseRandomEnabledFile(list, last), enabled.back());
    }
}

TEST_F(SoundListsTest, RandomChoiceWithOneOrNoEnabledFile) {
    ScanChimes({"a.mp3", "b.mp3"});
    lists.chimes().EntryAt(0)->enabled = false;
    // With a single entry enabled, every draw returns that entry's path.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(ChooseRandomEnabledFile(lists.chimes()), lists.chimes().EntryAt(1)->path);
    }
    lists.chimes().EntryAt(1)->enabled = false;
    EXPECT_EQ(CountEnabledEntries(lists.chimes()), 0);
    // With nothing enabled, the choice is an empty path.
    EXPECT_EQ(ChooseRandomEnabledFile(lists.chimes()), "");
}

TEST_F(SoundListsTest, PreviewStopsEverythingThenPlaysTheSelectedFile) {
    ScanChimes({"a.mp3"});
    // With no selection, only a beep is logged: nothing is stopped and nothing is played.
    lists.PreviewSoundFile(chimeView.SelectedItemData(), lists.chimes(), 700);
    EXPECT_EQ(calls, Lines({"beep"}));
    calls.clear();
    chimeView.selected = 0;
    // Selecting item 0 logs the stop first, then play of its path at the given volume of 700.
    lists.PreviewSoundFile(chimeView.SelectedItemData(), lists.chimes(), 700);
    EXPECT_EQ(calls,
              Lines({"stop all", "play " + dir.file("program/Sounds/Chimes/a.mp3") + " 700"}));
}

}  // namespace
