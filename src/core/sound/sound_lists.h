#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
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
//
// A user's sound folders may hold anything, up to a link to a large system folder, so with a
// `post` the folders are walked on a thread of their own and the new lists replace the old ones
// on the lists' thread once the walk is done; until then the lists (and the views) stay as they
// were, empty before the first walk.
class SoundLists {
public:
    using ScanFolder = std::function<void(BasicSoundFolderWalker& walker, const std::string& kind,
                                          const std::string& programSoundsFolder,
                                          const std::string& dataSoundsFolder)>;
    struct Hooks {
        DisabledFileList disabledChimes;
        DisabledFileList disabledMessages;
        std::function<void()> beep;
        // The night's sound playing: empty the queue, and queue a checked file.
        std::function<void()> stopAllSounds;
        std::function<void(const std::string& path, int volume)> playSoundFile;
        // Runs a task later on the lists' thread, called from any thread; none walks the folders
        // on the calling thread.
        std::function<void(std::function<void()> task)> post = nullptr;
        // The walk of one kind's folders (ScanSoundFolder when none).
        ScanFolder scanFolder = nullptr;
    };

    explicit SoundLists(Hooks hooks);
    // Ends a walk still going on and waits for its thread, which stops at its next name.
    ~SoundLists();
    SoundLists(const SoundLists&) = delete;
    SoundLists& operator=(const SoundLists&) = delete;

    // The folders whose Chimes and Messages subfolders are scanned (program's, configuration's).
    void SetSoundFolders(const std::string& programSoundsFolder,
                         const std::string& dataSoundsFolder);
    // Where a sound folder search that reached one of its limits says so (the operations log).
    void SetLimitReport(std::function<void(const std::string&)> report) {
        limitReport_ = std::move(report);
    }
    // The options dialog's list views; either may be null while the dialog does not exist.
    void SetListViews(SoundListView* chimeView, SoundListView* messageView);

    BasicSoundFolderWalker& chimes() { return *chimes_; }
    BasicSoundFolderWalker& messages() { return *messages_; }

    // Scan, apply the disabled-file lists, fill the views: now, or with a `post` once the walk
    // is done. A refresh asked for while a walk goes on walks again after it.
    void RefreshSoundLists();
    // The first walk has not handed its lists over yet: the lists are empty for now.
    bool ListsPending() const { return walking_ && !scanned_; }
    // Runs `then` once the first walk has handed its lists over: now if nothing is pending.
    void WhenListed(std::function<void()> then);
    // Walks the folders now, on the calling thread.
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
    struct Walk;

    void RecordChecks(BasicSoundFolderWalker& list, const DisabledFileList& disabled,
                      const SoundListView* view);
    // Starts the walk on a thread of its own; WalkDone takes its lists on this thread.
    void StartWalk();
    void WalkDone(Walk& walk);
    void ListsScanned();

    Hooks hooks_;
    std::unique_ptr<BasicSoundFolderWalker> chimes_;
    std::unique_ptr<BasicSoundFolderWalker> messages_;
    std::function<void(const std::string&)> limitReport_;
    bool scanned_ = false;
    std::vector<std::function<void()>> whenListed_;
    bool walking_ = false;
    bool walkAgain_ = false;
    std::shared_ptr<std::atomic<bool>> cancelWalk_;
    std::thread walker_;
    // Lists handed over after the lists are gone find this gone.
    std::shared_ptr<SoundLists*> self_ = std::make_shared<SoundLists*>(this);
    std::string programSoundsFolder_;
    std::string dataSoundsFolder_;
    SoundListView* chimeView_ = nullptr;
    SoundListView* messageView_ = nullptr;
};
