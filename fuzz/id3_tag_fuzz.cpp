// Sound files come from anywhere: the tag reader must take any file end.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/sound/id3_tag.h"

namespace {

// One scratch file per fuzzing process, removed at exit.
const std::string& ScratchFile() {
    static const std::string path = [] {
        std::string name = "/tmp/somnicue-id3-fuzz-XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            std::abort();
        }
        close(fd);
        std::atexit([] { unlink(ScratchFile().c_str()); });
        return name;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = ScratchFile();
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) {
        std::abort();
    }
    close(fd);
    TcmxID3 tag{};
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
        SetId3Text(tag, offset, width, text + text);
    }
    Id3GenreText(tag[id3::kGenre]);
    Id3GenreText(tag[id3::kTrack] - 128);
    return 0;
}
