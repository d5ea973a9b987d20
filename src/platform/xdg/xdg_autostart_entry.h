#pragma once

#include <string>

#include "core/config/settings_ports.h"

// The per-user autostart entry of freedesktop desktops:
// $XDG_CONFIG_HOME/autostart/<name>.desktop (~/.config/autostart when XDG_CONFIG_HOME is unset).
class XdgAutostartEntry : public AutostartEntry {
public:
    explicit XdgAutostartEntry(std::string name = "Somnicue");

    bool Install(const std::string& executablePath) override;
    bool Remove() override;

    // The entry's full path.
    std::string EntryPath() const;

private:
    std::string name_;
};

// The Exec= value that runs exactly this program: quoted as one argument, with the escapes the
// freedesktop.org desktop-entry format asks for (\" \` \$ \\ inside the quotes, then the string
// escapes of the file, "%%" for a percent sign). Empty for an empty path.
std::string DesktopExecValue(const std::string& executablePath);
