#pragma once

#include <string>

#include "core/config/system_paths.h"

// Special folders on a Linux desktop:
//   documents      XDG_DOCUMENTS_DIR (environment, then user-dirs.dirs), else ~/Documents
//   pictures       XDG_PICTURES_DIR likewise, else ~/Pictures
//   %APPDATA%      XDG_CONFIG_HOME, else ~/.config
//   %PROFILE%      the home folder
//   %COMMONAPPDATA% /var/lib
//   program files (both) /opt
//   start menu     XDG_DATA_HOME/applications, else ~/.local/share/applications
//   system folder  /usr/bin, where the system's own programs live
//   favourites, drive list: none (empty)
// The executable comes from /proc/self/exe, links resolved.
class XdgSystemPaths : public SystemPaths {
public:
    std::string ShellFolderPath(ShellFolder id) const override;
    std::string ExecutablePath() const override;
};

// The home folder: $HOME, else the password database's entry; no trailing "/".
std::string HomeFolder();

// The value of key (such as "XDG_DOCUMENTS_DIR") in the text of a user-dirs.dirs file: a line
// KEY="$HOME/Documents" or KEY="/abs/path", shell-style backslash escapes allowed. "$HOME" is
// replaced by home. Empty when the key is missing or its value is neither form.
std::string UserDirsValue(const std::string& fileText, const std::string& key,
                          const std::string& home);
