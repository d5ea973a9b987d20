#pragma once

#include <cstddef>
#include <string>

// A recording the user keeps becomes "<name>.mp3" in the Messages folder of the configuration
// folder. The name is the user's, so it is checked before it becomes a path: it must stay a plain
// file name inside that folder and must not replace a file already there.

// The longest name accepted, in characters: even in four-byte characters it stays within the 255
// bytes a file name may have, with ".mp3" added.
inline constexpr std::size_t kMaxMessageNameCharacters = 60;

// Why the name cannot be a message's name, or "" when it can. The name is used as typed; only
// surrounding spaces are ignored (see MessageFileName).
std::string RefuseMessageName(const std::string& name);

// The file name the message is kept under: the name without surrounding spaces, plus ".mp3".
std::string MessageFileName(const std::string& name);

// Moves the finished recording at `takePath` to `messagesFolder` (ending with "/", made when
// missing) under the name, never replacing a file: the path of the kept message, or "" with
// `error` saying why (a refused name, a file of that name already there, a file system error).
std::string KeepRecordedMessage(const std::string& takePath, const std::string& messagesFolder,
                                const std::string& name, std::string& error);
