#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

// The volume mixer: on PipeWire and PulseAudio each program has a volume of its own, set in a
// mixer that lists the programs playing right now.
struct MixerCommand {
    QString program;  // the full path found on PATH
    QStringList arguments;
};

// The package that brings a mixer when none is installed.
inline constexpr const char* kMixerPackage = "pavucontrol";

// The first installed of pavucontrol, pavucontrol-qt and the sound settings of the desktop named
// in desktops (XDG_CURRENT_DESKTOP, names separated by ":"). findExecutable answers the full path
// of a program on PATH, empty when it is not there.
std::optional<MixerCommand> FindVolumeMixer(
    const QString& desktops, const std::function<QString(const QString&)>& findExecutable);
