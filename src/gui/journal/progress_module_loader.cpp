/*
 * Builds the progress module's path from a folder, opens the module, and asks its exported entry
 * point for the create and reload functions. A module without the entry point or either function
 * is refused, with the path named in error.
 */
#include <dlfcn.h>

#include "gui/journal/progress_module.h"
#include "platform/modules/open_module.h"

const ProgressWindowModule* LoadProgressModule(const std::string& folder, std::string& error) {
    // "/opt/x" and "/opt/x/" both give "/opt/x/libsomnicue_progress.so"; an empty folder gives
    // "/libsomnicue_progress.so".
    const std::string path =
        folder + (folder.empty() || folder.back() != '/' ? "/" : "") + kProgressModuleFile;
    // Never closed: Qt keeps the charts' types registered to the end.
    void* module = OpenModule(path, error);
    if (module == nullptr) {
        return nullptr;
    }
    auto* entry =
        reinterpret_cast<ProgressWindowModuleFunction*>(dlsym(module, kProgressModuleEntry));
    const ProgressWindowModule* functions = entry != nullptr ? entry() : nullptr;
    if (functions == nullptr || functions->create == nullptr || functions->reload == nullptr) {
        error = path + " is not Somnicue's progress module";
        return nullptr;
    }
    return functions;
}
