/*
 * Picks a volume mixer to launch: pavucontrol or pavucontrol-qt, if found, wins on any desktop;
 * otherwise the first listed desktop whose own sound settings are installed; otherwise nothing.
 */
#include "gui/desktop/volume_mixer.h"

namespace {

// One desktop's sound settings: the program to look for and its single argument, if it has one.
struct DesktopMixer {
    const char* desktop;  // as XDG_CURRENT_DESKTOP names it
    const char* program;
    const char* argument;  // the sound page, or nothing
};

// The desktops' own sound settings, which show per-program volumes.
constexpr DesktopMixer kDesktopMixers[] = {
    {"GNOME", "gnome-control-center", "sound"},   {"Unity", "gnome-control-center", "sound"},
    {"Budgie", "gnome-control-center", "sound"},  {"KDE", "systemsettings", "kcm_pulseaudio"},
    {"X-Cinnamon", "cinnamon-settings", "sound"}, {"MATE", "mate-volume-control", nullptr},
};

}  // namespace

std::optional<MixerCommand> FindVolumeMixer(
    const QString& desktops, const std::function<QString(const QString&)>& findExecutable) {
    for (const char* program : {"pavucontrol", "pavucontrol-qt"}) {
        const QString path = findExecutable(program);
        if (!path.isEmpty()) {
            return MixerCommand{path, {}};
        }
    }
    // Names are tried in the list's order, so "ubuntu:GNOME" skips "ubuntu", which matches no
    // entry, and then finds gnome-control-center with "sound".
    for (const QString& desktop : desktops.split(':', Qt::SkipEmptyParts)) {
        for (const DesktopMixer& mixer : kDesktopMixers) {
            // Matched without regard to case, so "gnome" also finds the GNOME entry.
            if (desktop.compare(mixer.desktop, Qt::CaseInsensitive) != 0) {
                continue;
            }
            const QString path = findExecutable(mixer.program);
            if (!path.isEmpty()) {
                return MixerCommand{
                    path, mixer.argument != nullptr ? QStringList{mixer.argument} : QStringList{}};
            }
        }
    }
    return std::nullopt;
}
