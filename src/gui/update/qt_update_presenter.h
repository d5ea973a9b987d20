#pragma once

#include <string>

#include "core/update/builtin_update_check.h"
#include "gui/update/whats_new_dialog.h"

class QWidget;

// Shows the update check's outcome: the up-to-date message box (information icon, OK), owned by
// the main window, and the what's-new dialog, which has no owner. Both are modal.
class QtUpdatePresenter : public UpdatePresenter {
public:
    explicit QtUpdatePresenter(QWidget* owner, WhatsNewDialog::AddressOpener open = OpenWebAddress);

    void ShowUpToDateBox(const std::string& caption, const std::string& text) override;
    void ShowWhatsNewDialog(const WhatsNewDialogTexts& texts) override;

private:
    QWidget* owner_;
    WhatsNewDialog::AddressOpener open_;
};
