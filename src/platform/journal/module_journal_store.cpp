#include "platform/journal/module_journal_store.h"

#include <dlfcn.h>
#include <malloc.h>

#include <memory>

#include "platform/journal/journal_module.h"
#include "platform/modules/open_module.h"

namespace {

// The module, loaded, with its journal open on the file; the journal is closed and the module
// unloaded when this goes. Errors thrown by the module's code are thrown again as the program's
// own, as their text and type live in the module, which is gone once they are caught.
class LoadedJournal {
public:
    LoadedJournal(const std::string& folder, std::chrono::milliseconds busyTimeout,
                  const std::string& path) {
        const std::string file =
            folder + (folder.empty() || folder.back() != '/' ? "/" : "") + kJournalModuleFile;
        std::string error;
        module_ = OpenModule(file, error);
        if (module_ == nullptr) {
            throw JournalError("SQLite could not be loaded: " + error);
        }
        auto* create =
            reinterpret_cast<CreateJournalStoreFunction*>(dlsym(module_, kJournalModuleEntry));
        store_.reset(create != nullptr ? create(busyTimeout.count()) : nullptr);
        if (!store_) {
            Unload();
            throw JournalError("SQLite could not be loaded: " + file +
                               " is not Somnicue's journal module");
        }
        std::string failure;
        try {
            store_->Open(path);
            return;
        } catch (const JournalError& error) {
            failure = error.what();
        }
        Unload();
        throw JournalError(failure);
    }
    ~LoadedJournal() { Unload(); }
    LoadedJournal(const LoadedJournal&) = delete;
    LoadedJournal& operator=(const LoadedJournal&) = delete;

    JournalStore& Store() { return *store_; }

private:
    void Unload() {
        store_.reset();  // the journal's destructor is the module's code: run before unloading
        if (module_ != nullptr) {
            dlclose(module_);
            module_ = nullptr;
            // SQLite's page cache and the module's own allocations are free now, kept by glibc
            // for later in the arena of the calling thread (the journal's writer): given back,
            // so that the night holds none of the journal between its few calls.
            malloc_trim(0);
        }
    }

    void* module_ = nullptr;
    std::unique_ptr<JournalStore> store_;
};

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

void ModuleJournalStore::Open(const std::string& path) {
    open_ = false;
    path_ = path;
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
