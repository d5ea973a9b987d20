#include "core/sound/id3_tag.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// clang-format off
constexpr const char* kGenres[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
    "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
    "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
    "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental",
    "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk",
    "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave",
    "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
    "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American",
    "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
    "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk",
    "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic",
    "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour",
    "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
    "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
    "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella",
    "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie",
    "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
    "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
    "Thrash Metal", "Anime", "JPop", "Synthpop",
};
// clang-format on
static_assert(std::size(kGenres) == kMaxGenreId + 1);

DeviceResult ErrnoFailure(int error, const std::string& path) {
    return DeviceResult::Failure(error, std::strerror(error) + std::string(" ('") + path + "')");
}

// Opens a regular file; a folder, pipe or device gives an error instead of a descriptor.
int OpenRegularFile(const std::string& path, int flags, DeviceResult& result) {
    const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result = ErrnoFailure(errno, path);
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        close(fd);
        result = S_ISDIR(info.st_mode)
                     ? ErrnoFailure(error, path)
                     : DeviceResult::Failure(error, "Not a regular file ('" + path + "')");
        return -1;
    }
    return fd;
}

bool ReadTail(int fd, Id3v1Block& tail) {
    const off_t size = lseek(fd, 0, SEEK_END);
    return size >= static_cast<off_t>(tail.size()) &&
           pread(fd, tail.data(), tail.size(), size - static_cast<off_t>(tail.size())) ==
               static_cast<ssize_t>(tail.size());
}

bool HasTagMark(const Id3v1Block& tag) {
    return tag[0] == 'T' && tag[1] == 'A' && tag[2] == 'G';
}

}  // namespace

Id3v1Block EmptyId3Tag() {
    Id3v1Block tag{};
    tag[0] = 'T';
    tag[1] = 'A';
    tag[2] = 'G';
    return tag;
}

std::string Id3Text(const Id3v1Block& tag, size_t offset, size_t width) {
    const auto* begin = reinterpret_cast<const char*>(tag.data() + offset);
    return std::string(begin, strnlen(begin, width));
}

void SetId3Text(Id3v1Block& tag, size_t offset, size_t width, const std::string& text) {
    std::memset(tag.data() + offset, 0, width);
    std::memcpy(tag.data() + offset, text.data(), std::min(width, text.size()));
}

std::string Id3GenreText(int index) {
    if (index >= 0 && index <= kMaxGenreId) {
        return kGenres[index];
    }
    return std::to_string(index);
}

DeviceResult ReadId3Tag(const std::string& path, Id3v1Block& tag) {
    DeviceResult result;
    const int fd = OpenRegularFile(path, O_RDONLY, result);
    if (fd < 0) {
        return result;
    }
    if (!ReadTail(fd, tag) || !HasTagMark(tag)) {
        tag = EmptyId3Tag();
    }
    close(fd);
    return result;
}

DeviceResult WriteId3Tag(const std::string& path, const Id3v1Block& tag) {
    DeviceResult result;
    const int fd = OpenRegularFile(path, O_RDWR, result);
    if (fd < 0) {
        return result;
    }
    Id3v1Block tail{};
    const off_t size = lseek(fd, 0, SEEK_END);
    const off_t at = ReadTail(fd, tail) && HasTagMark(tail) ? size - 128 : size;
    if (pwrite(fd, tag.data(), tag.size(), at) != static_cast<ssize_t>(tag.size())) {
        result = ErrnoFailure(errno, path);
    }
    if (close(fd) != 0 && result.ok) {
        result = ErrnoFailure(errno, path);
    }
    return result;
}
