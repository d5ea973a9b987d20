#include "platform/modules/open_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void* OpenModule(const std::string& path, std::string& error) {
    // A path that cannot be opened is left to dlopen, whose reason the user knows best.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file >= 0) {
        struct stat status {};
        const bool regular = fstat(file, &status) == 0 && S_ISREG(status.st_mode);
        close(file);
        if (!regular) {
            error = path + " is not a regular file";
            return nullptr;
        }
    }
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : path;
    }
    return module;
}
