// Sound files come from anywhere: the tag reader must take any file end.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/sound/id3_tag.h"

namespace {

// One scratch file per fuzzing process. It is unlinked at once and read through /proc/self/fd, so
// nothing is left behind however the fuzzer ends.
int ScratchFd() {
    static const int fd = [] {
        std::string name = "/tmp/somnicue-id3-fuzz-XXXXXX";
        const int made = mkstemp(name.data());
        if (made < 0) {
            std::abort();
        }
        unlink(name.c_str());
        return made;
    }();
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = ScratchFd();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
        std::abort();
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    Id3v1Block tag{};
    if (!ReadId3Tag(path, tag).ok) {
        return 0;
    }
    for (const auto& [offset, width] :
         {std::pair{id3::kTitle, id3::kTextWidth}, std::pair{id3::kArtist, id3::kTextWidth},
          std::pair{id3::kAlbum, id3::kTextWidth}, std::pair{id3::kYear, id3::kYearWidth},
          std::pair{id3::kComment, id3::kCommentWidth}}) {
        const std::string text = Id3Text(tag, offset, width);
        if (text.size() > width) {
            std::abort();  // a field read past its end
        }
    }
    return 0;
}
