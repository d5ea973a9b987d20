#include "platform/journal/module_journal_store.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/journal/journal_module.h"
#include "platform/modules/open_module.h"

namespace {

// The journal module, loaded; unloaded when this goes.
class LoadedModule {
public:
    explicit LoadedModule(const std::string& folder)
        : file_(folder + (folder.empty() || folder.back() != '/' ? "/" : "") + kJournalModuleFile) {
        std::string error;
        module_ = OpenModule(file_, error);
        if (module_ == nullptr) {
            throw JournalError("SQLite could not be loaded: " + error);
        }
    }
    ~LoadedModule() {
        dlclose(module_);
        // SQLite's page cache and the module's own allocations are free now, kept by glibc for
        // later in the arena of the calling thread (the journal's writer): given back, so that
        // the night holds none of the journal between its few calls.
        malloc_trim(0);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // The module's entry point `name`; throws when it has none.
    template <typename Function>
    Function& Entry(const char* name) const {
        auto* entry = reinterpret_cast<Function*>(dlsym(module_, name));
        if (entry == nullptr) {
            throw JournalError("SQLite could not be loaded: " + file_ +
                               " is not Somnicue's journal module");
        }
        return *entry;
    }

private:
    std::string file_;
    void* module_ = nullptr;
};

// The module, loaded, with its journal open on the file; the journal is closed and the module
// unloaded when this goes. Errors thrown by the module's code are thrown again as the program's
// own, as their text and type live in the module, which is gone once they are caught.
class LoadedJournal {
public:
    LoadedJournal(const std::string& folder, std::chrono::milliseconds busyTimeout,
                  const std::string& path)
        : module_(folder) {
        store_.reset(
            module_.Entry<CreateJournalStoreFunction>(kJournalModuleEntry)(busyTimeout.count()));
        std::optional<std::string> failure;
        try {
            store_->Open(path);
        } catch (const JournalError& error) {
            failure = error.what();
        }
        if (failure) {
            store_.reset();
            throw JournalError(*failure);
        }
    }
    LoadedJournal(const LoadedJournal&) = delete;
    LoadedJournal& operator=(const LoadedJournal&) = delete;

    JournalStore& Store() { return *store_; }

private:
    LoadedModule module_;
    std::unique_ptr<JournalStore> store_;  // the module's code: goes before the module
};

// The local date, as 2026-12-14.
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char date[16] = {};
    std::strftime(date, sizeof date, "%Y-%m-%d", localtime_r(&now, &local));
    return date;
}

// Renames the damaged journal at `path` to path.damaged-<date> (-2, -3, ... when that name is
// taken: an earlier kept file is never replaced) and answers the new name.
std::string KeepAside(const std::string& path) {
    const std::string stem = path + ".damaged-" + Today();
    for (int n = 1; n <= 1000; ++n) {
        std::string kept = n == 1 ? stem : stem + "-" + std::to_string(n);
        int renamed = renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE);
        if (renamed != 0 && errno == EINVAL) {
            // A file system that cannot refuse to replace: the name is looked at first (the
            // program's connections check one at a time).
            struct stat info {};
            if (lstat(kept.c_str(), &info) == 0) {
                errno = EEXIST;
            } else {
                renamed = rename(path.c_str(), kept.c_str());
            }
        }
        if (renamed == 0) {
            return kept;
        }
        if (errno != EEXIST) {
            throw JournalError("the file is damaged, and it cannot be kept aside as " + kept +
                               ": " + std::strerror(errno));
        }
    }
    throw JournalError("the file is damaged, and too many damaged journals are kept beside it");
}

// The journals checked in this run, by path, with what was found: empty when sound, else what
// each connection tells once. Shared by all the program's connections.
struct CheckedJournals {
    std::mutex mutex;
    std::map<std::string, std::string> found;
};

CheckedJournals& Checked() {
    static CheckedJournals checked;
    return checked;
}

}  // namespace

ModuleJournalStore::ModuleJournalStore(std::function<std::string()> programFolder,
                                       std::chrono::milliseconds busyTimeout)
    : programFolder_(std::move(programFolder)), busyTimeout_(busyTimeout) {}

template <typename Call>
auto ModuleJournalStore::With(Call&& call) const {
    if (!open_) {
        throw JournalError("the journal is not open");
    }
    std::string failure;
    {
        LoadedJournal journal(programFolder_(), busyTimeout_, path_);
        try {
            return call(journal.Store());
        } catch (const JournalError& error) {
            failure = error.what();
        }
    }
    throw JournalError(failure);
}

std::string ModuleJournalStore::CheckOnce() const {
    CheckedJournals& checked = Checked();
    const std::lock_guard lock(checked.mutex);
    if (const auto found = checked.found.find(path_); found != checked.found.end()) {
        return found->second;
    }
    int result = kJournalNotChecked;
    {
        const LoadedModule module(programFolder_());
        result = module.Entry<CheckJournalFunction>(kJournalCheckEntry)(path_.c_str());
    }
    if (result == kJournalNotChecked) {
        return {};  // the open says why; the next one checks again
    }
    std::string damage;
    if (result == kJournalDamaged) {
        damage = "the file is damaged: it is kept as " + KeepAside(path_) +
                 ", and a new journal is started";
    }
    checked.found.emplace(path_, damage);
    return damage;
}

void ModuleJournalStore::Open(const std::string& path) {
    open_ = false;
    path_ = path;
    const std::string damage = CheckOnce();
    if (!damage.empty() && damage != toldDamage_) {
        toldDamage_ = damage;
        throw JournalError(damage);
    }
    // Opened once now, which makes the file or brings its schema up to date.
    LoadedJournal journal(programFolder_(), busyTimeout_, path_);
    open_ = true;
}

int64_t ModuleJournalStore::AddNight(const NightRecord& night) {
    return With([&](JournalStore& store) { return store.AddNight(night); });
}

void ModuleJournalStore::UpdateNightPlan(int64_t nightId, const NightPlanRecord& plan) {
    With([&](JournalStore& store) { store.UpdateNightPlan(nightId, plan); });
}

void ModuleJournalStore::EndNight(int64_t nightId, int64_t disengagedAt) {
    With([&](JournalStore& store) { store.EndNight(nightId, disengagedAt); });
}

void ModuleJournalStore::MarkImAwake(int64_t nightId, int64_t at) {
    With([&](JournalStore& store) { store.MarkImAwake(nightId, at); });
}

int64_t ModuleJournalStore::AddEpisode(const EpisodeRecord& episode) {
    return With([&](JournalStore& store) { return store.AddEpisode(episode); });
}

int64_t ModuleJournalStore::AddTraining(const TrainingRecord& training) {
    return With([&](JournalStore& store) { return store.AddTraining(training); });
}

void ModuleJournalStore::SaveReport(const MorningReport& report) {
    With([&](JournalStore& store) { store.SaveReport(report); });
}

std::vector<JournalNight> ModuleJournalStore::Nights(int64_t from, int64_t to) const {
    return With([&](JournalStore& store) { return store.Nights(from, to); });
}

std::vector<TrainingRecord> ModuleJournalStore::Trainings(int64_t from, int64_t to) const {
    return With([&](JournalStore& store) { return store.Trainings(from, to); });
}
