#pragma once

#include "core/sound/sound_lists.h"

class QListWidget;

// A sound list view on a check-box list widget: each item shows a display name, its check box the
// entry's enabled flag, and carries the entry's index as its data.
class SoundListWidget : public SoundListView {
public:
    explicit SoundListWidget(QListWidget* list) : list_(list) {}

    void Clear() override;
    void AddItem(const std::string& caption, bool checked, int data) override;
    int ItemCount() const override;
    bool IsItemChecked(int position) const override;
    std::optional<int> SelectedItemData() const override;

private:
    QListWidget* list_;
};
