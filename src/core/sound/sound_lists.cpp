/*
 * Holds the chime and message lists, their disabled-file lines and their views. Without a post
 * hook, RefreshSoundLists scans, applies and fills on the calling thread. With one, StartWalk
 * fills fresh walkers inside a shared Walk on a thread of its own, and post brings the Walk back
 * to WalkDone on the lists' thread. WalkDone first records the view check boxes into the old
 * lists, then swaps in the new ones, reapplies the disabled lines, refills the views and runs the
 * waiting callbacks. self_ turns a hand-over that arrives after destruction into nothing.
 */
#include "core/sound/sound_lists.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "core/sound/sound_folder_scan.h"
#include "core/util/text_utils.h"

namespace {

// A walker that a flag stops before its next name.
class CancellableWalker : public BasicSoundFolderWalker {
public:
    // The flag is shared with SoundLists::cancelWalk_, which the destructor sets.
    explicit CancellableWalker(std::shared_ptr<std::atomic<bool>> cancel)
        : cancel_(std::move(cancel)) {}
    // The flag is checked first; the base checks (StopRequested and the time limit) still apply
    // while it is unset.
    bool KeepSearching() override {
        return !cancel_->load() && BasicSoundFolderWalker::KeepSearching();
    }

private:
    std::shared_ptr<std::atomic<bool>> cancel_;
};

// Matches without regard to letter case, as HasDisabledLine does, and finds only the first equal
// line.
auto FindDisabledLine(std::vector<std::string>& lines, const std::string& name) {
    const std::string key = LowerAscii(name);
    return std::find_if(lines.begin(), lines.end(),
                        [&](const std::string& line) { return LowerAscii(line) == key; });
}

// Every flag is recomputed from the lines, overwriting any earlier setting, so entries sharing a
// display name are enabled or disabled together.
void ApplyDisabledList(BasicSoundFolderWalker& list, const std::vector<std::string>& lines) {
    for (int i = 0; i < list.EntryCount(); ++i) {
        FoundFile* entry = list.EntryAt(i);
        entry->enabled = !HasDisabledLine(lines, entry->name);
    }
}

// The item data is the entry index. View positions equal entry indexes only because items are
// added in entry order, and RecordChecks relies on this.
void FillView(const BasicSoundFolderWalker& list, SoundListView* view) {
    if (view == nullptr) {
        return;
    }
    view->Clear();
    for (int i = 0; i < list.EntryCount(); ++i) {
        view->AddItem(list.EntryAt(i)->name, list.EntryAt(i)->enabled, i);
    }
}

// With no getter, the list reads as having no lines, so every entry is enabled.
std::vector<std::string> LinesOf(const DisabledFileList& list) {
    return list.get ? list.get() : std::vector<std::string>{};
}

}  // namespace

bool HasDisabledLine(const std::vector<std::string>& lines, const std::string& name) {
    const std::string key = LowerAscii(name);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return LowerAscii(line) == key; });
}

// Example: with lines {"Bell"} and the entry "bell", enabling removes "Bell", and disabling adds
// nothing because the case-blind match already exists. Only the first matching line is removed.
bool SetEntryEnabled(BasicSoundFolderWalker& list, int index, bool enabled,
                     std::vector<std::string>& disabledLines) {
    if (index < 0 || index >= list.EntryCount()) {
        return false;
    }
    FoundFile* entry = list.EntryAt(index);
    entry->enabled = enabled;
    const auto line = FindDisabledLine(disabledLines, entry->name);
    if (enabled && line != disabledLines.end()) {
        disabledLines.erase(line);
    } else if (!enabled && line == disabledLines.end()) {
        disabledLines.push_back(entry->name);
    }
    return true;
}

int CountEnabledEntries(const BasicSoundFolderWalker& list) {
    int count = 0;
    for (int i = 0; i < list.EntryCount(); ++i) {
        count += list.EntryAt(i)->enabled ? 1 : 0;
    }
    return count;
}

// Example: A on, B off, C on gives enabled 2. randomInRange(1, 2) answering 2 reaches seen == 2 at
// C, so C's path is returned. The final "" is reached only for an answer outside 1..n.
std::string ChooseRandomEnabledFile(const BasicSoundFolderWalker& list,
                                    const std::function<int(int, int)>& randomInRange) {
    const int enabled = CountEnabledEntries(list);
    if (enabled == 0) {
        return "";
    }
    const int chosen = randomInRange(1, enabled);
    int seen = 0;
    for (int i = 0; i < list.EntryCount(); ++i) {
        if (list.EntryAt(i)->enabled && ++seen == chosen) {
            return list.EntryAt(i)->path;
        }
    }
    return "";
}

// One walk of both kinds: made on the lists' thread, filled on the walk's own, handed back whole.
struct SoundLists::Walk {
    std::unique_ptr<BasicSoundFolderWalker> chimes;
    std::unique_ptr<BasicSoundFolderWalker> messages;
    std::vector<std::string> limits;  // what the walk's limit report said, in order
};

// A default scanFolder lets both the direct path and the threaded path call it without a check.
SoundLists::SoundLists(Hooks hooks)
    : hooks_(std::move(hooks)),
      chimes_(std::make_unique<BasicSoundFolderWalker>()),
      messages_(std::make_unique<BasicSoundFolderWalker>()) {
    if (!hooks_.scanFolder) {
        hooks_.scanFolder = ScanSoundFolder;
    }
}

// The cancel flag makes the walk's next KeepSearching answer false, so join waits no longer than
// one name. A hand-over posted after this finds self_ gone.
SoundLists::~SoundLists() {
    if (cancelWalk_) {
        cancelWalk_->store(true);
    }
    if (walker_.joinable()) {
        walker_.join();
    }
}

void SoundLists::SetSoundFolders(const std::string& programSoundsFolder,
                                 const std::string& dataSoundsFolder) {
    programSoundsFolder_ = programSoundsFolder;
    dataSoundsFolder_ = dataSoundsFolder;
}

void SoundLists::SetListViews(SoundListView* chimeView, SoundListView* messageView) {
    chimeView_ = chimeView;
    messageView_ = messageView;
}

// Without post, the waiting callbacks run before this returns.
void SoundLists::RefreshSoundLists() {
    if (!hooks_.post) {
        ScanSoundLists();
        ApplyDisabledLists();
        FillSoundListViews();
        ListsScanned();
    } else if (walking_) {
        walkAgain_ = true;  // the folders may have changed since that walk read them
    } else {
        StartWalk();
    }
}

// Waiting happens only before the first hand-over. Later walks do not delay `then`, which then
// sees the previous lists.
void SoundLists::WhenListed(std::function<void()> then) {
    if (ListsPending()) {
        whenListed_.push_back(std::move(then));
    } else {
        then();
    }
}

void SoundLists::ScanSoundLists() {
    chimes_->SetLimitReport(limitReport_);
    messages_->SetLimitReport(limitReport_);
    hooks_.scanFolder(*chimes_, "Chimes", programSoundsFolder_, dataSoundsFolder_);
    hooks_.scanFolder(*messages_, "Messages", programSoundsFolder_, dataSoundsFolder_);
}

// Each walk gets a new cancel flag and new walkers, so the lists in use are never touched off this
// thread. The Walk is shared by the thread's task and the posted closure, so it lives until
// whichever finishes last.
void SoundLists::StartWalk() {
    if (walker_.joinable()) {
        walker_.join();  // the last walk's thread, which ended as it handed its lists over
    }
    walking_ = true;
    cancelWalk_ = std::make_shared<std::atomic<bool>>(false);
    auto walk = std::make_shared<Walk>();
    walk->chimes = std::make_unique<CancellableWalker>(cancelWalk_);
    walk->messages = std::make_unique<CancellableWalker>(cancelWalk_);
    Walk* limits = walk.get();  // the walkers live in the walk: no reference back to it
    for (BasicSoundFolderWalker* walker : {walk->chimes.get(), walk->messages.get()}) {
        walker->SetLimitReport(
            [limits](const std::string& text) { limits->limits.push_back(text); });
    }
    // The task copies the hooks and folders, so the thread reads nothing of SoundLists itself.
    auto task = [walk, scan = hooks_.scanFolder, post = hooks_.post, program = programSoundsFolder_,
                 data = dataSoundsFolder_, self = std::weak_ptr<SoundLists*>(self_)] {
        scan(*walk->chimes, "Chimes", program, data);
        scan(*walk->messages, "Messages", program, data);
        post([walk, self] {
            if (const std::shared_ptr<SoundLists*> lists = self.lock()) {
                (*lists)->WalkDone(*walk);
            }
        });
    };
    try {
        walker_ = std::thread(task);
    } catch (const std::system_error&) {
        task();  // no thread to be had: walked here, handed over all the same
    }
}

// The checks must be recorded before the swap, because the view positions index the old lists.
// Applying afterwards reads lines that already hold those checks.
void SoundLists::WalkDone(Walk& walk) {
    walking_ = false;
    for (const std::string& text : walk.limits) {
        if (limitReport_) {
            limitReport_(text);
        }
    }
    RecordSoundListChecks();  // what was checked in the views meanwhile is kept, by name
    chimes_ = std::move(walk.chimes);
    messages_ = std::move(walk.messages);
    ApplyDisabledLists();
    FillSoundListViews();
    ListsScanned();
    if (std::exchange(walkAgain_, false)) {
        StartWalk();
    }
}

// The callbacks are moved out and the vector is cleared before any runs, so a callback that queues
// another does not disturb this loop. scanned_ is already true, so WhenListed runs such a callback
// at once.
void SoundLists::ListsScanned() {
    scanned_ = true;
    std::vector<std::function<void()>> waiting = std::move(whenListed_);
    whenListed_.clear();
    for (const std::function<void()>& then : waiting) {
        then();
    }
}

void SoundLists::ApplyDisabledLists() {
    ApplyDisabledList(*chimes_, LinesOf(hooks_.disabledChimes));
    ApplyDisabledList(*messages_, LinesOf(hooks_.disabledMessages));
}

void SoundLists::FillSoundListViews() {
    FillView(*chimes_, chimeView_);
    FillView(*messages_, messageView_);
}

void SoundLists::RecordSoundListChecks() {
    RecordChecks(*chimes_, hooks_.disabledChimes, chimeView_);
    RecordChecks(*messages_, hooks_.disabledMessages, messageView_);
}

// Each view position is taken as an entry index. A view with more items than the list gets a beep
// for each surplus item.
void SoundLists::RecordChecks(BasicSoundFolderWalker& list, const DisabledFileList& disabled,
                              const SoundListView* view) {
    if (view == nullptr) {
        return;
    }
    std::vector<std::string> lines = LinesOf(disabled);
    const std::vector<std::string> before = lines;
    for (int position = 0; position < view->ItemCount(); ++position) {
        SetEntryEnabled(list, position, view->IsItemChecked(position), lines);  // beeps if stale
    }
    // Written back only on a change, so the settings see no edit when nothing moved.
    if (lines != before && disabled.set) {
        disabled.set(lines);
    }
}

void SoundLists::SetEntryEnabled(BasicSoundFolderWalker& list, int index, bool enabled,
                                 std::vector<std::string>& disabledLines) {
    if (!::SetEntryEnabled(list, index, enabled, disabledLines) && hooks_.beep) {
        hooks_.beep();
    }
}

// The path is copied before stopAllSounds and playSoundFile run.
void SoundLists::PreviewSoundFile(std::optional<int> selectedItemData,
                                  const BasicSoundFolderWalker& list, int volume) {
    // An item whose entry is gone (the list was rescanned under it) is treated as no item.
    if (!selectedItemData || *selectedItemData < 0 || *selectedItemData >= list.EntryCount()) {
        if (hooks_.beep) {
            hooks_.beep();
        }
        return;
    }
    const std::string path = list.EntryAt(*selectedItemData)->path;
    if (hooks_.stopAllSounds) {
        hooks_.stopAllSounds();
    }
    if (hooks_.playSoundFile) {
        hooks_.playSoundFile(path, volume);
    }
}
