#include "gui/options/options_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <climits>

#include "core/config/settings.h"
#include "gui/options/options_form.h"

namespace {

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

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

QString TextOf(const std::vector<std::string>& lines) {
    QStringList joined;
    for (const std::string& line : lines) {
        joined << ToQt(line);
    }
    return joined.join('\n');
}

int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

OptionsBinding::OptionsBinding(TOptionsForm& form, Settings& settings)
    : QObject(&form), form_(form), settings_(settings) {
    for (const SettingEntry& entry : SettingsTable()) {
        if (QWidget* control = form.Control(ToQt(std::string(entry.control)))) {
            Bind(control, entry.control);
        }
    }
    listenerId_ = settings.AddListener([this](std::string_view name) {
        if (name != kFormPlacementControl) {
            ShowValue(name);
        }
    });
}

OptionsBinding::~OptionsBinding() {
    settings_.RemoveListener(listenerId_);
}

void OptionsBinding::Bind(QWidget* control, std::string_view name) {
    const std::string key(name);
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        connect(box, &QCheckBox::toggled, this,
                [this, key](bool on) { settings_.SetBool(key, on); });
    } else if (auto* number = qobject_cast<QSpinBox*>(control)) {
        connect(number, &QSpinBox::valueChanged, this,
                [this, key](int value) { settings_.SetInt(key, value); });
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        connect(list, &QComboBox::currentIndexChanged, this,
                [this, key](int index) { settings_.SetInt(key, index); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        connect(edit, &QLineEdit::textEdited, this,
                [this, key](const QString& text) { settings_.SetText(key, text.toStdString()); });
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        connect(memo, &QPlainTextEdit::textChanged, this,
                [this, key, memo] { settings_.SetLines(key, LinesOf(memo)); });
    }
    ShowValue(name);
}

void OptionsBinding::ShowValue(std::string_view name) {
    QWidget* control = form_.Control(ToQt(std::string(name)));
    if (control == nullptr) {
        return;
    }
    const QSignalBlocker quiet(control);
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->setChecked(settings_.Bool(name));
    } else if (auto* number = qobject_cast<QSpinBox*>(control)) {
        number->setValue(ClampToInt(settings_.Int(name)));
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        list->setCurrentIndex(ClampToInt(settings_.Int(name)));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(ToQt(settings_.Text(name)));
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        memo->setPlainText(TextOf(settings_.Lines(name)));
    }
    if (name == "ComboBoxWhenShowTrayIcon") {
        form_.OnOptionChangeAdjustOthers();
    }
}

WindowPlacement OptionsBinding::CurrentPlacement() const {
    WindowPlacement placement = settings_.FormPlacement();
    const QRect normal =
        form_.normalGeometry().isValid() ? form_.normalGeometry() : form_.geometry();
    placement.showCmd = form_.isMaximized() ? 3 : form_.isMinimized() ? 2 : 1;
    placement.left = normal.left();
    placement.top = normal.top();
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    return placement;
}

void OptionsBinding::RestorePlacement(const WindowPlacement& placement) {
    if (!placement.HasNormalRect()) {
        return;
    }
    form_.setGeometry(placement.left, placement.top, placement.Width(), placement.Height());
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
