#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/sound/audio_device.h"

// The 128-byte ID3v1.1 tag at the end of an MP3 file: "TAG", title (30), artist (30), album
// (30), year (4 digits), comment (28), a zero byte, track, genre. Texts are zero-filled.
using Id3v1Block = std::array<uint8_t, 128>;

namespace id3 {
inline constexpr size_t kTitle = 3, kArtist = 33, kAlbum = 63, kYear = 93, kComment = 97;
inline constexpr size_t kTrack = 126, kGenre = 127;
inline constexpr size_t kTextWidth = 30, kYearWidth = 4, kCommentWidth = 28;
}  // namespace id3

// 128 zero bytes with "TAG" in front: every text empty, track and genre 0.
Id3v1Block EmptyId3Tag();

// A text field up to its first zero byte.
std::string Id3Text(const Id3v1Block& tag, size_t offset, size_t width);
// Reads the tag of a file; a file shorter than 128 bytes or without "TAG" gives EmptyId3Tag().
// Only regular files are read (a pipe named like a sound file must not hang the program).
DeviceResult ReadId3Tag(const std::string& path, Id3v1Block& tag);
