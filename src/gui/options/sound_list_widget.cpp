/*
 * Shows a sound list view's entries in a QListWidget, one user-checkable item per entry, with the
 * entry's data number stored under Qt::UserRole so it can be read back from the selection.
 */
#include "gui/options/sound_list_widget.h"

#include <QListWidget>

void SoundListWidget::Clear() {
    list_->clear();
}

void SoundListWidget::AddItem(const std::string& caption, bool checked, int data) {
    auto* item = new QListWidgetItem(QString::fromStdString(caption), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, data);
}

int SoundListWidget::ItemCount() const {
    return list_->count();
}

bool SoundListWidget::IsItemChecked(int position) const {
    // A position out of range gives a null item, which counts as unchecked rather than as an
    // error.
    const QListWidgetItem* item = list_->item(position);
    return item != nullptr && item->checkState() == Qt::Checked;
}

std::optional<int> SoundListWidget::SelectedItemData() const {
    const QListWidgetItem* item = list_->currentItem();
    // A current item that is no longer selected counts as no selection, as after the user clears
    // the selection.
    if (item == nullptr || !item->isSelected()) {
        return std::nullopt;
    }
    return item->data(Qt::UserRole).toInt();
}
