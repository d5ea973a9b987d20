#include "platform/journal/module_journal_store.h"

#include <dlfcn.h>

#include "platform/journal/journal_module.h"

namespace {

// Loads the module and makes its journal; throws JournalError with the reason when it cannot.
std::unique_ptr<JournalStore> LoadJournal(const std::string& folder,
                                          std::chrono::milliseconds busyTimeout) {
    const std::string path =
        folder + (folder.empty() || folder.back() != '/' ? "/" : "") + kJournalModuleFile;
    // Never closed: its journals are the program's to the end, and loading it costs the first
    // open a millisecond, not each open.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* reason = dlerror();
        throw JournalError("SQLite could not be loaded: " + std::string(reason ? reason : path));
    }
    auto* create =
        reinterpret_cast<CreateJournalStoreFunction*>(dlsym(module, kJournalModuleEntry));
    JournalStore* store = create != nullptr ? create(busyTimeout.count()) : nullptr;
    if (store == nullptr) {
        throw JournalError("SQLite could not be loaded: " + path +
                           " is not Somnicue's journal module");
    }
    return std::unique_ptr<JournalStore>(store);
}

}  // namespace

ModuleJournalStore::ModuleJournalStore(std::function<std::string()> programFolder,
                                       std::chrono::milliseconds busyTimeout)
    : programFolder_(std::move(programFolder)), busyTimeout_(busyTimeout) {}

// The module's journal is deleted through its own destructor, in the module's code.
ModuleJournalStore::~ModuleJournalStore() = default;

void ModuleJournalStore::Open(const std::string& path) {
    open_ = false;
    if (!store_) {
        store_ = LoadJournal(programFolder_(), busyTimeout_);
    }
    store_->Open(path);
    open_ = true;
}

JournalStore& ModuleJournalStore::Store() const {
    if (!open_) {
        throw JournalError("the journal is not open");
    }
    return *store_;
}
