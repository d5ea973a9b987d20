#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/sound/sound_folder_walker.h"
#include "core/util/random.h"

// A check-box list of sound files (the options dialog's chime or message list). Items are in
// list order; each shows a display name, a check box for "enabled" and the entry's index.
class SoundListView {
public:
    virtual ~SoundListView() = default;
    virtual void Clear() = 0;
    virtual void AddItem(const std::string& caption, bool checked, int data) = 0;
    virtual int ItemCount() const = 0;
    virtual bool IsItemChecked(int position) const = 0;
    // The data value of the selected item, if one is selected.
    virtual std::optional<int> SelectedItemData() const = 0;
};

// Where a disabled-file list lives: the settings own the lines ("MemoDisabledChimeFiles.Lines",
// "MemoDisabledMessageFiles.Lines"); the sound lists read and write them through this pair.
struct DisabledFileList {
    std::function<std::vector<std::string>()> get;
    std::function<void(const std::vector<std::string>&)> set;
};

// Whether a disabled-file list has a line equal to the display name, ignoring letter case.
bool HasDisabledLine(const std::vector<std::string>& lines, const std::string& name);

// Sets one entry's enabled flag and keeps the disabled-file lines in step: switching a file off
// appends its display name once, switching it on removes the line. Answers false, changing
// nothing, for an index outside the list.
bool SetEntryEnabled(BasicSoundFolderWalker& list, int index, bool enabled,
                     std::vector<std::string>& disabledLines);

int CountEnabledEntries(const BasicSoundFolderWalker& list);

// The full path of a randomly chosen enabled entry, or "" when none is enabled. The choice is
// randomInRange(1, n) over the n enabled entries; by default every one is equally likely, as the
// options page promises ("A random one from each list will be chosen").
std::string ChooseRandomEnabledFile(
    const BasicSoundFolderWalker& list,
    const std::function<int(int, int)>& randomInRange = RandomUniform);

// The two sound lists (chimes and messages), their disabled-file lists and their list views. The
// night engine owns them; the options dialog shows them.
class SoundLists {
public:
    struct Hooks {
        DisabledFileList disabledChimes;
        DisabledFileList disabledMessages;
        std::function<void()> beep;
        // The night's sound playing: empty the queue, and queue a checked file.
        std::function<void()> stopAllSounds;
        std::function<void(const std::string& path, int volume)> playSoundFile;
    };

    explicit SoundLists(Hooks hooks);

    // The folders whose Chimes and Messages subfolders are scanned (program's, configuration's).
    void SetSoundFolders(const std::string& programSoundsFolder,
                         const std::string& dataSoundsFolder);
    // Where a sound folder search that reached one of its limits says so (the operations log).
    void SetLimitReport(const std::function<void(const std::string&)>& report) {
        chimes_.SetLimitReport(report);
        messages_.SetLimitReport(report);
    }
    // The options dialog's list views; either may be null while the dialog does not exist.
    void SetListViews(SoundListView* chimeView, SoundListView* messageView);

    BasicSoundFolderWalker& chimes() { return chimes_; }
    BasicSoundFolderWalker& messages() { return messages_; }

    // Scan, apply the disabled-file lists, fill the views.
    void RefreshSoundLists();
    void ScanSoundLists();
    void ApplyDisabledLists();
    void FillSoundListViews();
    // Writes the views' check boxes into the entries and the disabled-file lists.
    void RecordSoundListChecks();
    // SetEntryEnabled on the lines, with a beep for an index outside the list.
    void SetEntryEnabled(BasicSoundFolderWalker& list, int index, bool enabled,
                         std::vector<std::string>& disabledLines);
    // "Play this file": beeps without a selected item; otherwise stops every sound and plays
    // the selected entry's file at the volume (0..1000).
    void PreviewSoundFile(std::optional<int> selectedItemData, const BasicSoundFolderWalker& list,
                          int volume);

private:
    void RecordChecks(BasicSoundFolderWalker& list, const DisabledFileList& disabled,
                      const SoundListView* view);

    Hooks hooks_;
    BasicSoundFolderWalker chimes_;
    BasicSoundFolderWalker messages_;
    std::string programSoundsFolder_;
    std::string dataSoundsFolder_;
    SoundListView* chimeView_ = nullptr;
    SoundListView* messageView_ = nullptr;
};
