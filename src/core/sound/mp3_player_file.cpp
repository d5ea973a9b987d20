// The file side of Mp3Player: writing its tag and moving it.
#include <filesystem>
#include <system_error>

#include "core/sound/mp3_player.h"
#include "core/util/text_utils.h"

void Mp3Player::RewriteTag(const std::string& title, const std::string& artist,
                           const std::string& album, const std::string& comment, int year,
                           uint8_t track, uint8_t genre) {
    // Starting from EmptyId3Tag gives the "TAG" mark and zero bytes wherever the calls below write
    // nothing.
    Id3v1Block tag = EmptyId3Tag();
    SetId3Text(tag, id3::kTitle, id3::kTextWidth, title);
    SetId3Text(tag, id3::kArtist, id3::kTextWidth, artist);
    SetId3Text(tag, id3::kAlbum, id3::kTextWidth, album);
    // The year goes in as its decimal text, so 1999 becomes "1999".
    SetId3Text(tag, id3::kYear, id3::kYearWidth, IntToText(year));
    SetId3Text(tag, id3::kComment, id3::kCommentWidth, comment);
    // Track and genre are stored as raw bytes, not as text.
    tag[id3::kTrack] = track;
    tag[id3::kGenre] = genre;
    WriteTag(tag);
}

void Mp3Player::WriteTag(const Id3v1Block& tag) {
    const DeviceResult result = WriteId3Tag(fileName_, tag);
    if (!result.ok) {
        // A failure throws std::system_error with the device's code rather than AudioDeviceError,
        // and tag_ is left unchanged.
        throw std::system_error(result.code, std::generic_category(), result.text);
    }
    tag_ = tag;
}

bool Mp3Player::MoveToFolder(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    std::string target = folder;
    // A missing trailing slash is added, so "/music" with "bell" gives "/music/bell.mp3".
    if (target.empty() || target.back() != '/') {
        target += '/';
    }
    target += name + ".mp3";
    std::error_code error;
    // A move never replaces another file (rename alone would).
    if (fs::symlink_status(target, error).type() != fs::file_type::not_found) {
        return false;
    }
    // When nothing is at the target, the status call leaves a not-found code in error; it is
    // cleared so that only the rename's own result is judged.
    error.clear();
    fs::rename(fileName_, target, error);
    // Across file systems the file is copied instead, and copy_options::none refuses an existing
    // target. The original is then removed, and a failed removal is not reported.
    if (error == std::errc::cross_device_link) {
        error.clear();
        if (!fs::copy_file(fileName_, target, fs::copy_options::none, error) || error) {
            return false;
        }
        fs::remove(fileName_, error);
        error.clear();
    }
    if (error) {
        return false;
    }
    // fileName_ changes only once the file is at the target.
    fileName_ = target;
    return true;
}
