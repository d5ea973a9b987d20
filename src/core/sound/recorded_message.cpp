/*
 * Checks a name the user typed and turns a finished recording into a named MP3 in the Messages
 * folder. RefuseMessageName is the single gate, and KeepRecordedMessage calls it first. It then
 * builds the file name with MessageFileName and refuses any existing entry whose name matches
 * ignoring letter case. Only then does it rename the recording into place. Every failure sets
 * error and returns "".
 */
#include "core/sound/recorded_message.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

std::string Trimmed(const std::string& text) {
    // Only spaces are trimmed; a tab or other control character stays in the name and is refused
    // below.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string RefuseMessageName(const std::string& name) {
    const std::string trimmed = Trimmed(name);
    if (trimmed.empty()) {
        return "Please type a name for the message.";
    }
    // UTF-8: every byte but a continuation byte starts a character.
    const auto characters = std::count_if(trimmed.begin(), trimmed.end(), [](char c) {
        // Counts characters, not bytes: "é" is two bytes but one character, so sixty two-byte
        // letters still pass.
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    });
    if (static_cast<std::size_t>(characters) > kMaxMessageNameCharacters) {
        return "The name is too long (at most " + std::to_string(kMaxMessageNameCharacters) +
               " characters).";
    }
    for (const char c : trimmed) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x20 and DEL are refused, which also catches tab and newline.
        if (byte < 0x20 || byte == 0x7f) {
            return "The name may not contain control characters.";
        }
        if (c == '/' || c == '\\') {
            return "The name may not contain \"/\" or \"\\\": the message is kept in the "
                   "Messages folder.";
        }
    }
    if (trimmed.front() == '.') {
        // Covers "." and "..", and hidden files, which the sound lists never show.
        return "The name may not begin with \".\".";
    }
    return "";
}

std::string MessageFileName(const std::string& name) {
    return Trimmed(name) + ".mp3";
}

std::string KeepRecordedMessage(const std::string& takePath, const std::string& messagesFolder,
                                const std::string& name, std::string& error) {
    error = RefuseMessageName(name);
    if (!error.empty()) {
        return "";
    }
    std::error_code ignored;
    // A failure to create the folder is not reported here; it shows up later as the rename's
    // error.
    std::filesystem::create_directories(messagesFolder, ignored);
    std::string target = messagesFolder + MessageFileName(name);
    // The letter case of an existing name is ignored: the message lists compare names so.
    const std::string fileName = MessageFileName(name);
    // A folder that cannot be listed yields no entries. This check is then skipped, and
    // RENAME_NOREPLACE still guards against replacing a file.
    for (const auto& entry : std::filesystem::directory_iterator(messagesFolder, ignored)) {
        const std::string existing = entry.path().filename().string();
        // Lengths are compared first, so "Bell.mp3" matches "bell.MP3" but "bell.mp3.bak" never
        // does.
        if (existing.size() == fileName.size() &&
            strncasecmp(existing.c_str(), fileName.c_str(), existing.size()) == 0) {
            error = "A message named \"" + existing +
                    "\" already exists. Please choose another "
                    "name.";
            return "";
        }
    }
    // renameat2 with RENAME_NOREPLACE: a file made meanwhile under the name is never replaced.
    if (renameat2(AT_FDCWD, takePath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        const int reason = errno;
        // EEXIST here means the name was taken after the folder was scanned.
        error =
            reason == EEXIST
                ? "A message named \"" + fileName + "\" already exists. Please choose another name."
                : "The message could not be kept: " + std::string(std::strerror(reason)) + " ('" +
                      target + "')";
        return "";
    }
    return target;
}
