/*
 * Ties each setting of the options dialog's section to its control in both directions. The
 * constructor finds each entry's control by name, checks that its type can show the entry's kind,
 * and binds it: an edit in the control writes the value into the settings, and a listener on the
 * settings writes each changed value back into its control with the control's signals blocked, so
 * the two never echo each other. A missing or unfitting control makes construction throw.
 * CurrentPlacement and RestorePlacement carry the dialog's own rectangle and show state between
 * the window and the stored placement.
 */
#include "gui/options/options_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <algorithm>
#include <climits>
#include <stdexcept>

#include "core/config/settings.h"
#include "gui/options/options_window.h"

namespace {

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// An empty box gives no lines rather than one empty line; otherwise every newline splits, so "a\n"
// gives "a" and an empty last line.
std::vector<std::string> LinesOf(const QPlainTextEdit* memo) {
    std::vector<std::string> lines;
    const QString text = memo->toPlainText();
    if (!text.isEmpty()) {
        for (const QString& line : text.split('\n')) {
            lines.push_back(line.toStdString());
        }
    }
    return lines;
}

// The reverse of LinesOf: the lines joined with newlines, and no lines give an empty box.
QString TextOf(const std::vector<std::string>& lines) {
    QStringList joined;
    for (const std::string& line : lines) {
        joined << ToQt(line);
    }
    return joined.join('\n');
}

// Stored integers are long long while the controls take int; a value beyond int's range sticks at
// its nearest end instead of wrapping.
int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Whether a control can show a setting of this kind.
bool ShowsKind(const QWidget* control, SettingKind kind) {
    switch (kind) {
        case SettingKind::Bool:
            return qobject_cast<const QCheckBox*>(control) != nullptr;
        case SettingKind::Int:
            return qobject_cast<const QSpinBox*>(control) != nullptr ||
                   qobject_cast<const QComboBox*>(control) != nullptr;
        case SettingKind::Text:
            return qobject_cast<const QLineEdit*>(control) != nullptr;
        case SettingKind::Lines:
            return qobject_cast<const QPlainTextEdit*>(control) != nullptr;
    }
    return false;
}

// A stored place on the screen the dialog opens on: no larger than the free area of the screen
// that holds most of it (else the primary one), and inside it with room for the title bar above.
QRect FitToScreen(QRect rect, const QWidget& window) {
    // The screen is picked by the rectangle's centre, else the primary one; with no screen at all
    // the rectangle comes back unchanged.
    const QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return rect;
    }
    const int titleBar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // The top of the free area is lowered by the title bar's height, so the frame above the dialog
    // stays on the screen.
    const QRect free = screen->availableGeometry().adjusted(0, titleBar, 0, 0);
    // The width stays at least the window's minimum (unless the free area is narrower) and at most
    // the free width: a stored 3000 on a free width of 1920 becomes 1920.
    rect.setWidth(
        std::clamp(rect.width(), std::min(window.minimumWidth(), free.width()), free.width()));
    rect.setHeight(
        std::clamp(rect.height(), std::min(window.minimumHeight(), free.height()), free.height()));
    // Moved only as far as needed to fit: with a free area from 0 to 1919 and a width of 800, a
    // left of 1500 becomes 1120.
    rect.moveLeft(std::clamp(rect.left(), free.left(), free.right() + 1 - rect.width()));
    rect.moveTop(std::clamp(rect.top(), free.top(),
                            std::max(free.top(), free.bottom() + 1 - rect.height())));
    return rect;
}

QString ControlName(const SettingEntry& entry) {
    return QString::fromUtf8(entry.control.data(), static_cast<qsizetype>(entry.control.size()));
}

}  // namespace

OptionsBinding::OptionsBinding(OptionsWindow& form, Settings& settings)
    : QObject(&form), form_(form), settings_(settings) {
    // Problems are gathered over the whole table, so one exception names every control that does
    // not fit.
    std::string problems;
    for (const SettingEntry& entry : SettingsTable()) {
        if (entry.section != SettingSection::OptionsWindow) {
            continue;  // the main window's own values have no control in the dialog
        }
        QWidget* control = form.Control(ControlName(entry));
        if (control == nullptr) {
            problems += " " + std::string(entry.control) + " (no control)";
        } else if (!ShowsKind(control, entry.kind)) {
            problems += " " + std::string(entry.control) + " (a " +
                        control->metaObject()->className() + " cannot show it)";
        } else {
            Bind(control, entry);
        }
    }
    // Thrown before the listener is added, so a failed construction leaves no listener on the
    // settings.
    if (!problems.empty()) {
        throw std::logic_error("options without a fitting control:" + problems);
    }
    // From here on every change of a setting, from this dialog or anywhere else, is shown in its
    // control; the destructor removes the listener by this id.
    listenerId_ = settings.AddListener([this](std::string_view name) { ShowValue(name); });
}

OptionsBinding::~OptionsBinding() {
    settings_.RemoveListener(listenerId_);
}

void OptionsBinding::Bind(QWidget* control, const SettingEntry& entry) {
    // Keyed by the entry's control name, the name ShowValue looks up; the entry is kept by
    // address, so the table must outlive the binding.
    bound_[entry.control] = {&entry, control};
    switch (entry.kind) {
        case SettingKind::Bool:
            // toggled also fires when ShowValue sets the box; its signal blocker keeps that from
            // writing the value back.
            connect(qobject_cast<QCheckBox*>(control), &QCheckBox::toggled, this,
                    [this, key = BoolKey::Of(entry)](bool on) { settings_.SetBool(key, on); });
            break;
        case SettingKind::Int:
            // A combo box stores its current index, not its text, so the order of its items is
            // what the stored number means.
            if (auto* list = qobject_cast<QComboBox*>(control)) {
                connect(
                    list, &QComboBox::currentIndexChanged, this,
                    [this, key = IntKey::Of(entry)](int index) { settings_.SetInt(key, index); });
            } else {
                connect(
                    qobject_cast<QSpinBox*>(control), &QSpinBox::valueChanged, this,
                    [this, key = IntKey::Of(entry)](int value) { settings_.SetInt(key, value); });
            }
            break;
        case SettingKind::Text:
            // textEdited fires only for the user's edits, not for setText, so showing a value
            // never writes it back.
            connect(qobject_cast<QLineEdit*>(control), &QLineEdit::textEdited, this,
                    [this, key = TextKey::Of(entry)](const QString& text) {
                        settings_.SetText(key, text.toStdString());
                    });
            break;
        case SettingKind::Lines: {
            auto* memo = qobject_cast<QPlainTextEdit*>(control);
            // textChanged also fires on setPlainText; the blocker in ShowValue keeps showing a
            // value from storing it again.
            connect(memo, &QPlainTextEdit::textChanged, this,
                    [this, key = LinesKey::Of(entry), memo] {
                        settings_.SetLines(key, LinesOf(memo));
                    });
            break;
        }
    }
    // The control starts with the stored value, shown with its signals blocked, so binding writes
    // nothing into the settings.
    ShowValue(entry.control);
}

void OptionsBinding::ShowValue(std::string_view name) {
    const auto found = bound_.find(name);
    if (found == bound_.end()) {
        return;  // the dialog's placement and the main window's values
    }
    const SettingEntry& entry = *found->second.first;
    QWidget* control = found->second.second;
    // Blocked until the end of this call: otherwise the control's change signal would store the
    // value just read and call this listener again.
    const QSignalBlocker quiet(control);
    switch (entry.kind) {
        case SettingKind::Bool:
            qobject_cast<QCheckBox*>(control)->setChecked(settings_.Bool(BoolKey::Of(entry)));
            break;
        case SettingKind::Int:
            if (auto* list = qobject_cast<QComboBox*>(control)) {
                list->setCurrentIndex(ClampToInt(settings_.Int(IntKey::Of(entry))));
            } else {
                qobject_cast<QSpinBox*>(control)->setValue(
                    ClampToInt(settings_.Int(IntKey::Of(entry))));
            }
            break;
        case SettingKind::Text:
            qobject_cast<QLineEdit*>(control)->setText(ToQt(settings_.Text(TextKey::Of(entry))));
            break;
        case SettingKind::Lines:
            qobject_cast<QPlainTextEdit*>(control)->setPlainText(
                TextOf(settings_.Lines(LinesKey::Of(entry))));
            break;
    }
    // Matched by the entries' addresses, so only these three settings make the dialog adjust the
    // controls that depend on them.
    if (&entry == &kTrayIconMode.entry() || &entry == &kNightPlan.entry() ||
        &entry == &kWakeBackToBed.entry()) {
        // The signal that would tell the dialog is blocked while the value is shown.
        form_.OnOptionChangeAdjustOthers();
    }
}

WindowPlacement OptionsBinding::CurrentPlacement() const {
    // A dialog never shown in this run has no place of its own yet: the stored one stays.
    if (!form_.WasShown()) {
        return settings_.OptionsPlacement();
    }
    // Starts from the stored placement, so any field not set below keeps its stored value.
    WindowPlacement placement = settings_.OptionsPlacement();
    // normalGeometry is the rectangle without maximising; when it is not valid, the current
    // geometry is used instead.
    const QRect normal =
        form_.normalGeometry().isValid() ? form_.normalGeometry() : form_.geometry();
    // 3 when maximised, 2 when minimised, otherwise 1.
    placement.showCmd = form_.isMaximized() ? 3 : form_.isMinimized() ? 2 : 1;
    placement.left = normal.left();
    placement.top = normal.top();
    // Right and bottom lie just past the rectangle: a dialog at left 100 and 800 wide stores right
    // 900.
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    return placement;
}

void OptionsBinding::RestorePlacement(const WindowPlacement& placement) {
    // With no stored rectangle the dialog keeps the geometry and state it already has.
    if (!placement.HasNormalRect()) {
        return;
    }
    // The stored rectangle is fitted to a screen and set first; the show state is then applied on
    // top of it.
    form_.setGeometry(FitToScreen(
        QRect(placement.left, placement.top, placement.Width(), placement.Height()), form_));
    switch (placement.ShowState()) {
        case WindowPlacement::Show::Maximized:
            form_.setWindowState(Qt::WindowMaximized);
            break;
        case WindowPlacement::Show::Minimized:
            form_.setWindowState(Qt::WindowMinimized);
            break;
        case WindowPlacement::Show::Normal:
            form_.setWindowState(Qt::WindowNoState);
            break;
    }
}
