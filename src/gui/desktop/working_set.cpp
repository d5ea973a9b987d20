#include "gui/desktop/working_set.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace {

// The loader tells where objects lie as numbers.
void* AddressOf(uintptr_t address) {
    return reinterpret_cast<void*>(address);  // NOLINT(performance-no-int-to-ptr): see above
}

// Whether the loader wrote into the object's code (text relocations): then its read-only pages
// hold private changes that dropping them would undo.
bool HasTextRelocations(const dl_phdr_info& object) {
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = object.dlpi_phdr[i];
        if (header.p_type != PT_DYNAMIC) {
            continue;
        }
        const auto* entry =
            static_cast<const ElfW(Dyn)*>(AddressOf(object.dlpi_addr + header.p_vaddr));
        for (; entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_TEXTREL ||
                (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL) != 0)) {
                return true;
            }
        }
    }
    return false;
}

// Called by dl_iterate_phdr, which holds the loader's lock meanwhile: no object is unloaded while
// its segments are dropped.
int DropObjectPages(dl_phdr_info* object, size_t /*size*/, void* /*data*/) {
    const char* name = object->dlpi_name;
    // The program itself has an empty name; the kernel's vDSO is no file.
    if (name != nullptr && name[0] != '\0' && name[0] != '/') {
        return 0;
    }
    if (HasTextRelocations(*object)) {
        return 0;
    }
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = object->dlpi_phdr[i];
        // A writable segment holds data, and its read-only start (relocated pointers) was
        // written by the loader: only segments that were never writable are dropped.
        if (header.p_type != PT_LOAD || (header.p_flags & PF_W) != 0) {
            continue;
        }
        const uintptr_t begin = object->dlpi_addr + header.p_vaddr;
        // Whole pages inside the segment only.
        const uintptr_t first = (begin + page - 1) & ~(page - 1);
        const uintptr_t last = (begin + header.p_filesz) & ~(page - 1);
        if (last > first) {
            madvise(AddressOf(first), last - first, MADV_DONTNEED);
        }
    }
    return 0;
}

}  // namespace

void GiveBackFilePages() {
#ifdef MADV_PAGEOUT
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (maps == nullptr) {
        return;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        // start-end permissions offset device inode path
        void* start = nullptr;
        void* end = nullptr;
        unsigned long inode = 0;
        int pathAt = 0;
        if (std::sscanf(line, "%p-%p %*s %*s %*s %lu %n", &start, &end, &inode, &pathAt) < 3 ||
            inode == 0 || line[pathAt] != '/' || end <= start) {
            continue;  // anonymous memory, the heap, the stacks: malloc_trim's part
        }
        // Private pages written since mapping are anonymous and stay; clean ones go.
        madvise(start, static_cast<size_t>(static_cast<char*>(end) - static_cast<char*>(start)),
                MADV_PAGEOUT);
    }
    (void)std::fclose(maps);
#endif
}

void DropLoadedCodePages() {
    dl_iterate_phdr(DropObjectPages, nullptr);
}
