#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>

#include <map>
#include <vector>

// What a screen reader and a keyboard see of a window's controls, as Qt's accessibility layer gives
// it to AT-SPI.

// A control as a message names it: its object name, or its class where it has none.
inline QString ControlText(const QWidget* widget) {
    const QString name = widget->objectName();
    return name.isEmpty() ? QString(widget->metaObject()->className()) : name;
}

// The controls of the window that take the focus with Tab and that a screen reader cannot name: no
// accessible name and no label linked to them, or a drop-down list that gives its current entry as
// its name. The parts of a control (a spin box's field, a scroll area's viewport, a menu bar's
// buttons) go with the control, and menus are named by their items.
inline QStringList UnnamedControls(const QWidget& window) {
    QStringList unnamed;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        QWidget* parent = widget->parentWidget();
        const bool part = widget->window() != &window ||
                          qobject_cast<QAbstractSpinBox*>(parent) != nullptr ||
                          qobject_cast<QComboBox*>(parent) != nullptr ||
                          qobject_cast<QMenuBar*>(parent) != nullptr ||
                          (qobject_cast<QAbstractScrollArea*>(parent) != nullptr &&
                           static_cast<QAbstractScrollArea*>(parent)->viewport() == widget);
        if ((widget->focusPolicy() & Qt::TabFocus) == 0 || part ||
            qobject_cast<QMenu*>(widget) != nullptr || qobject_cast<QMenuBar*>(widget) != nullptr) {
            continue;
        }
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(widget);
        if (control == nullptr) {
            unnamed << ControlText(widget) + " (not accessible)";
            continue;
        }
        const QString name = control->text(QAccessible::Name).trimmed();
        const bool labelled = !control->relations(QAccessible::Label).isEmpty();
        const bool namedByValue = qobject_cast<QComboBox*>(widget) != nullptr &&
                                  name == control->text(QAccessible::Value).trimmed();
        if (!labelled && (name.isEmpty() || namedByValue)) {
            unnamed << ControlText(widget) + (name.isEmpty() ? "" : " (named \"" + name + "\")");
        }
    }
    return unnamed;
}

// The access letter of a caption ("&Reset Timer" gives R), or 0 where it has none.
inline QChar AccessLetter(const QString& caption) {
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (key.isEmpty()) {
        return QChar();
    }
    return QChar(key[0].key()).toUpper();
}

// The push buttons and check boxes among `buttons` with no access letter, and the letters that
// two of them, or one and a menu of `menuBar`, share. Radio buttons are left out: their captions
// repeat by design ("Yes", "No").
inline QStringList AccessLetterFaults(const std::vector<QAbstractButton*>& buttons,
                                      const QMenuBar* menuBar = nullptr) {
    QStringList faults;
    std::map<QChar, QStringList> owners;
    if (menuBar != nullptr) {
        for (const QAction* menu : menuBar->actions()) {
            if (menu->isVisible() && !AccessLetter(menu->text()).isNull()) {
                owners[AccessLetter(menu->text())] << "menu " + menu->text();
            }
        }
    }
    for (QAbstractButton* button : buttons) {
        if (qobject_cast<QRadioButton*>(button) != nullptr ||
            qobject_cast<QMenuBar*>(button->parentWidget()) != nullptr) {
            continue;
        }
        const QChar letter = AccessLetter(button->text());
        if (letter.isNull()) {
            faults << ControlText(button) + " has no access letter";
        } else {
            owners[letter] << ControlText(button);
        }
    }
    for (const auto& [letter, names] : owners) {
        if (names.size() > 1) {
            faults << QString(letter) + " is shared by " + names.join(", ");
        }
    }
    return faults;
}
