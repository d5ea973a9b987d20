/*
 * Gives chosen combo boxes an accessible interface of their own, which reports the accessible name
 * as the name and the current text as the value. NameComboBox marks a box with a property, names
 * the box and its popup view, and installs the factory the first time it runs. Qt then asks the
 * factory for each object's interface; the factory answers only for marked QComboBox objects and
 * returns null for all others, so those keep Qt's own interfaces.
 */
#include "gui/record/named_combo_box.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QVariant>

namespace {

// A dynamic property that NameComboBox sets to true on a box; the factory reads it to pick the
// boxes it answers for.
constexpr const char* kNamedProperty = "somnicueNamedComboBox";

class NamedComboBoxAccessible : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return Box()->currentText();
        }
        return QAccessibleWidget::text(kind);  // the name is the accessible name
    }

    // The popup view is the only child, at index 0, so a screen reader can reach the list of
    // choices; indexOfChild gives the reverse mapping and returns -1 for anything else.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == Box()->view() ? 0 : -1;
    }

    // The box is always reported as expandable, and it counts as expanded only while its popup
    // view is visible.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = Box()->view()->isVisible();
        return state;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    // The show-menu action and the press action both open the popup; any other action goes to the
    // base class.
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            Box()->showPopup();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
    // Returning null passes the object on, so an unmarked box or any other class is left to Qt's
    // default interface.
    if (className == QLatin1String("QComboBox") && object->property(kNamedProperty).toBool()) {
        return new NamedComboBoxAccessible(static_cast<QComboBox*>(object));
    }
    return nullptr;
}

}  // namespace

void NameComboBox(QComboBox& box, const QString& name, const QString& listName) {
    // Installed once; it answers for the named boxes only, before Qt's own.
    static const bool installed = [] {
        QAccessible::installFactory(MakeAccessible);
        return true;
    }();
    (void)installed;
    box.setProperty(kNamedProperty, true);
    box.setAccessibleName(name);
    box.view()->setAccessibleName(listName);
}
