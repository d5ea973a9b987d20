/*
 * Keeps SoundFolderWalker's folder list, builds its entries and decides when a walk stops.
 * SetFolders and AddFolders hold the roots as one "|"-joined string in normalized form. Scan
 * splits that string and hands each root to SearchFolder with currentRoot_ set. Each match comes
 * back through AddItem, which names the entry with MakeEntryName and marks repeated names against
 * entryNames_. KeepSearching is the stop check during the walk, and it stays false until the next
 * Scan resets aborted_.
 */
#include "core/sound/sound_folder_walker.h"

#include <algorithm>
#include <chrono>

#include "core/util/stop_request.h"
#include "core/util/text_utils.h"

namespace {

// Uses the steady clock, so a change of the wall clock cannot shorten or lengthen the time limit;
// only differences from scanStartMs_ are used, never the absolute value.
int64_t ProcessClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// "\" read as "/", one trailing "/" dropped: the form folders are kept and compared in.
std::string NormalizedFolder(std::string folder) {
    NormalizeFolderPath(folder);
    return folder;
}

}  // namespace

SoundFolderWalker::~SoundFolderWalker() = default;

// requiredText_ is matched against the lower-cased path, so it only matches when it is lower case
// itself. The first entry with a given name stays unmarked and each later one is a duplicate;
// entryNames_ is emptied only by ClearEntries, so Scan(false) still counts names from the earlier
// scan. The returned pointer stays valid until ClearEntries.
FoundFile* SoundFolderWalker::AddItem(const std::string& path, const DirListingRecord* record) {
    if (!requiredText_.empty() && LowerAscii(path).find(requiredText_) == std::string::npos) {
        return nullptr;
    }
    OnAddItem(path);
    std::unique_ptr<FoundFile> entry = NewEntry();
    entry->path = path;
    entry->name = MakeEntryName(path, currentRoot_, nameMode_);
    entry->duplicate = false;
    entry->enabled = true;
    if (markDuplicates_) {
        entry->duplicate = !entryNames_.insert(entry->name).second;
    }
    if (keepFileTimes_ && record != nullptr) {
        if (record->timeKnown) {
            entry->SetLastWritten(record->lastWritten);
        } else {
            entry->ReadLastWrittenLater();
        }
    }
    entries_.push_back(std::move(entry));
    return entries_.back().get();
}

void SoundFolderWalker::OnAddItem(const std::string&) {}

void SoundFolderWalker::OnEnterFolder(const std::string&) {}

bool SoundFolderWalker::ShouldDescendInto(const std::string&) {
    return true;
}

// aborted_ makes a stop stick: once stopped for any reason, every later call answers false until
// Scan clears it.
bool SoundFolderWalker::KeepSearching() {
    if (aborted_) {
        return false;
    }
    if (StopRequested()) {
        aborted_ = true;
        return false;
    }
    if (timeLimitMs_ > 0 && ProcessClockMs() - scanStartMs_ > timeLimitMs_) {
        aborted_ = true;
        return false;
    }
    return true;
}

void SoundFolderWalker::Reserved() {}

void SoundFolderWalker::ClearEntries() {
    entries_.clear();
    entryNames_.clear();
}

void SoundFolderWalker::SetSearchPattern(const std::string& patterns, bool collectFolders,
                                         bool recurse) {
    patterns_ = patterns;
    collectFolders_ = collectFolders;
    recurse_ = recurse;
}

void SoundFolderWalker::SetFolders(const std::string& folders) {
    folders_.clear();
    AddFolders(folders);
}

// folders_ grows after each piece, so a repeat inside one call is dropped as well. For example,
// "/a/|/a|/b" leaves "/a|/b". Empty pieces are skipped.
void SoundFolderWalker::AddFolders(const std::string& folders) {
    std::string rest = folders;
    std::string piece;
    while (PopToken(rest, piece, '|')) {
        if (piece.empty()) {
            continue;
        }
        // Linux folder names are case-sensitive: "chimes" and "Chimes" are two folders.
        const std::string folder = NormalizedFolder(piece);
        bool present = false;
        std::string known = folders_;
        std::string existing;
        while (!present && PopToken(known, existing, '|')) {
            present = !existing.empty() && NormalizedFolder(existing) == folder;
        }
        if (present) {
            continue;
        }
        folders_ = folders_.empty() ? folder : folders_ + "|" + folder;
    }
}

// With clearFirst false, the new entries follow the old ones. currentRoot_ must be set before each
// SearchFolder, because AddItem names the entries relative to it.
void SoundFolderWalker::Scan(bool clearFirst) {
    if (clearFirst) {
        ClearEntries();
    }
    std::vector<std::string> excluded;
    std::string texts = excludedFolderTexts_;
    std::string text;
    while (PopToken(texts, text, '|')) {
        if (!text.empty()) {
            excluded.push_back(text);
        }
    }
    aborted_ = false;
    scanStartMs_ = ProcessClockMs();
    std::string roots = folders_;
    std::string root;
    while (PopToken(roots, root, '|')) {
        if (root.empty()) {
            continue;
        }
        currentRoot_ = root;
        SearchFolder(root, patterns_, &filter_, recurse_, collectFolders_, excluded);
    }
}

namespace {

// Where the final extension of the file name at the end of path begins; npos when it has none.
// Only a period inside the file name counts (not one in a folder name, nor a leading one).
size_t FinalExtension(const std::string& path, size_t nameStart) {
    // For "/a.b/c", the slash is at 3 and fileStart is 4, so the dot at 2 does not count and the
    // answer is npos. For ".hidden", the dot equals fileStart, so that also gives npos.
    const size_t slash = path.find_last_of("/\\");
    const size_t fileStart = std::max(nameStart, slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && dot > fileStart ? dot : std::string::npos;
}

}  // namespace

// Only the root's length is used to skip it. Example: path "/s/Chimes/sub/bell.soft.mp3" and root
// "/s/Chimes" give afterRoot 9 and, in mode 0, "sub/bell.soft". In mode 2 the last slash of the
// root is at 2, so start is 3 and the name is "Chimes/sub/bell.soft".
std::string MakeEntryName(const std::string& path, const std::string& root, int mode) {
    std::string name;
    if (!root.empty()) {
        const size_t afterRoot = path.size() < root.size() ? 0 : root.size();
        const size_t dot = FinalExtension(path, afterRoot);
        size_t start = afterRoot;
        if (mode == 2) {
            // Back over the root's own last folder name, so the name begins with it.
            std::string trimmedRoot = root;
            while (trimmedRoot.size() > 1 && trimmedRoot.back() == '/') {
                trimmedRoot.pop_back();
            }
            const size_t slash = trimmedRoot.find_last_of('/');
            start = std::min(afterRoot, slash == std::string::npos ? 0 : slash + 1);
        }
        name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!name.empty() && (name.front() == '/' || name.front() == '\\')) {
            name.erase(0, 1);
        }
    } else {
        const size_t slash = path.find_last_of("/\\");
        const size_t start = slash == std::string::npos ? 0 : slash + 1;
        const size_t dot = FinalExtension(path, start);
        name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    }
    if (mode == 1) {
        name += '/';
    }
    return name;
}
