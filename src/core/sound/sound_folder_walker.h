#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/sound/file_search_filter.h"
#include "core/sound/found_file.h"

// Collects every file matching a pattern under a list of folders into a list of entries: each
// folder's files in name order (letter case aside), then its subfolders, depth first, likewise.
// Hidden names (a leading ".") are skipped. The walk is iterative, so deep trees cannot overflow
// the stack, and it is bounded: it enters no folder twice (known by its device and inode, so
// symbolic-link cycles and a link to "/" among the sounds end), goes no deeper than a depth limit
// and reads no more than a number of names; a limit that is reached is told once per walk through
// the limit report. A pending request to end the program (StopRequested) stops it at once.
// Folders that cannot be listed are simply empty. The entry type comes from SoundFolderWalkerOf<T>.
class SoundFolderWalker {
public:
    SoundFolderWalker() = default;
    SoundFolderWalker(const SoundFolderWalker&) = delete;
    SoundFolderWalker& operator=(const SoundFolderWalker&) = delete;

    // Overridable steps of the walk, in this order.
    virtual ~SoundFolderWalker();
    // Makes and appends an entry; none when the path lacks the required text. `record` may be
    // null (an entry added without a listing).
    virtual FoundFile* AddItem(const std::string& path, const DirListingRecord* record);
    virtual void OnAddItem(const std::string& path);
    virtual void OnEnterFolder(const std::string& path);
    virtual bool ShouldDescendInto(const std::string& path);
    // Asked before each folder and each listing record; false once the time limit has run out or
    // the program is asked to end.
    virtual bool KeepSearching();
    // An empty slot for subclasses; the scan never calls it.
    virtual void Reserved();

    void ClearEntries();
    // patterns: "|"-separated wildcards ("*.mp3"); matched without regard to letter case.
    void SetSearchPattern(const std::string& patterns, bool collectFolders, bool recurse);
    // 0: relative name; 1: relative name + "/"; 2: relative name beginning with the root's name.
    void SetNameMode(int mode) { nameMode_ = mode; }
    void SetMarkDuplicates(bool on) { markDuplicates_ = on; }
    // Empties the folder list, then AddFolders.
    void SetFolders(const std::string& folders);
    // Adds each "|"-separated folder not yet in the list (compared exactly, as Linux names are,
    // "\" read as "/", one trailing "/" ignored).
    void AddFolders(const std::string& folders);
    // Fills the entries from the folder list, folder by folder.
    void Scan(bool clearFirst);
    // The walk of one or more "|"-separated folders; answers the number of entries it added.
    int SearchFolder(const std::string& folders, const std::string& patterns,
                     const FileSearchFilter* filter, bool recurse, bool collectFolders,
                     const std::vector<std::string>& excludedTexts);

    int EntryCount() const { return static_cast<int>(entries_.size()); }
    FoundFile* EntryAt(int index) const { return entries_.at(index).get(); }

    const std::string& folders() const { return folders_; }
    const std::string& patterns() const { return patterns_; }
    const std::string& currentRoot() const { return currentRoot_; }
    int nameMode() const { return nameMode_; }
    bool aborted() const { return aborted_; }
    FileSearchFilter& filter() { return filter_; }
    // "|"-separated texts; a folder whose path contains one of them is not scanned.
    void SetExcludedFolderTexts(const std::string& texts) { excludedFolderTexts_ = texts; }
    // Lower-case text every added path must contain (lower-cased); empty: no requirement.
    void SetRequiredText(const std::string& text) { requiredText_ = text; }
    void SetKeepFileTimes(bool on) { keepFileTimes_ = on; }
    // Milliseconds a scan may take; 0 or less: no limit.
    void SetTimeLimit(int64_t milliseconds) { timeLimitMs_ = milliseconds; }
    // How deep below a root folder the walk goes (the root's own files are depth 0), and how many
    // names one walk of a root reads at most. No sound collection comes near either; a link to
    // "/" or to a large system folder does.
    static constexpr int kDefaultMaxDepth = 64;
    static constexpr int64_t kDefaultMaxNames = 200000;
    void SetWalkLimits(int maxDepth, int64_t maxNames) {
        maxDepth_ = maxDepth;
        maxNames_ = maxNames;
    }
    // Where a reached limit is told (the operations log); none: it is not told.
    void SetLimitReport(std::function<void(const std::string&)> report) {
        limitReport_ = std::move(report);
    }

protected:
    virtual std::unique_ptr<FoundFile> NewEntry() const = 0;

private:
    // Walks one root folder depth first with one pattern; false when KeepSearching stopped it.
    bool WalkTree(const std::string& root, const std::string& pattern,
                  const FileSearchFilter* filter, bool recurse, bool collectFolders,
                  const std::vector<std::string>& excludedTexts, int& count);

    void ReportLimit(const std::string& text) const;

    std::vector<std::unique_ptr<FoundFile>> entries_;
    std::unordered_set<std::string> entryNames_;  // for duplicate marking in constant time
    std::string patterns_;
    std::string folders_;
    std::string excludedFolderTexts_;
    std::string requiredText_;
    bool collectFolders_ = false;
    bool recurse_ = false;
    bool markDuplicates_ = true;
    bool keepFileTimes_ = true;
    std::string currentRoot_;
    int nameMode_ = 0;
    FileSearchFilter filter_;
    bool aborted_ = false;
    int64_t scanStartMs_ = 0;
    int64_t timeLimitMs_ = 0;
    int maxDepth_ = kDefaultMaxDepth;
    int64_t maxNames_ = kDefaultMaxNames;
    std::function<void(const std::string&)> limitReport_;
};

// The file-collection class for a given entry type (FoundFile or a subclass of it).
template <typename Entry = FoundFile>
class SoundFolderWalkerOf : public SoundFolderWalker {
public:
    Entry* EntryAt(int index) const {
        return static_cast<Entry*>(SoundFolderWalker::EntryAt(index));
    }

protected:
    std::unique_ptr<FoundFile> NewEntry() const override { return std::make_unique<Entry>(); }
};

using BasicSoundFolderWalker = SoundFolderWalkerOf<FoundFile>;

// The display name of a found file: the path after the root (mode 2: from the root's own last
// folder name on) without the file name's final extension and without a leading "/"; mode 1
// appends "/". Without a root, the file's own name without its final extension. Only the final
// extension goes, so "bell.soft.mp3" and "bell.loud.mp3" keep two names (and two disabled flags);
// a name without a further period reads as it always did, so older disabled lines keep their
// meaning.
std::string MakeEntryName(const std::string& path, const std::string& root, int mode);
