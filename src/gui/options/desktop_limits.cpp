/*
 * Greys the options dialog's controls that the current desktop cannot carry out and writes the
 * reason next to each. CurrentDesktopLimits reads whether a tray exists and whether Qt's platform
 * name starts with "wayland". ShowDesktopLimits then calls Unavailable for each affected control,
 * which disables it, sets the reason as its tooltip and adds a label named after the control plus
 * "Note", or extends that label if it exists.
 */
#include "gui/options/desktop_limits.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QString>

#include "gui/options/options_window.h"

namespace {

const char* const kNoTray =
    "No system tray on this desktop: the window minimises to the taskbar instead.";
const char* const kWaylandOnTop = "Wayland does not let a program keep its window above others.";
const char* const kWaylandPlace =
    "Wayland does not let a program place its window or reserve a screen edge.";
const char* const kWaylandTaskbar = "Wayland does not let a program leave the taskbar.";

void Unavailable(OptionsWindow& options, const char* name, const char* why) {
    QWidget* control = options.Control(name);
    if (control == nullptr) {
        return;
    }
    control->setEnabled(false);
    control->setToolTip(why);
    const QString noteName = QString(name) + "Note";
    // On Wayland with no tray the taskbar option is marked twice, so its one note carries both
    // sentences.
    if (auto* note = options.findChild<QLabel*>(noteName)) {
        note->setText(note->text() + " " + why);  // a second reason for the same option
        return;
    }
    // Only a box layout can take the note right after its control; under any other layout the
    // control is greyed with just its tooltip.
    auto* layout = qobject_cast<QBoxLayout*>(control->parentWidget()->layout());
    if (layout == nullptr) {
        return;
    }
    auto* note = new QLabel(why);
    note->setObjectName(noteName);
    note->setWordWrap(true);
    note->setEnabled(false);  // greyed, as the option it explains
    // A control hidden at this moment gets a note that starts hidden too.
    note->setVisible(!control->isHidden());
    layout->insertWidget(layout->indexOf(control) + 1, note);
}

}  // namespace

DesktopLimits CurrentDesktopLimits(bool hasTray) {
    DesktopLimits limits;
    limits.noTray = !hasTray;
    limits.wayland = QGuiApplication::platformName().startsWith("wayland");
    return limits;
}

void ShowDesktopLimits(OptionsWindow& options, const DesktopLimits& limits) {
    if (limits.noTray) {
        Unavailable(options, "CheckBoxHideFromTaskbar", kNoTray);
    }
    if (limits.wayland) {
        Unavailable(options, "CheckBoxHideFromTaskbar", kWaylandTaskbar);
        Unavailable(options, "CheckBoxKeepOnTop", kWaylandOnTop);
        Unavailable(options, "CheckBoxOnTopEvenDocked", kWaylandOnTop);
        for (const char* name :
             {"CheckBoxAllowDocking", "ComboBox_DockMode", "CheckBox_FullSizeDock"}) {
            Unavailable(options, name, kWaylandPlace);
        }
    }
}
