#include "gui/update/qt_update_presenter.h"

#include <QMessageBox>

QtUpdatePresenter::QtUpdatePresenter(QWidget* owner, TWhatsNewDialog::AddressOpener open)
    : owner_(owner), open_(std::move(open)) {}

void QtUpdatePresenter::ShowUpToDateBox(const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::Information, QString::fromStdString(caption),
                    UpdateDisplayText(text), QMessageBox::Ok, owner_);
    box.setObjectName("UpdateUpToDateBox");
    box.exec();
}

void QtUpdatePresenter::ShowWhatsNewDialog(const WhatsNewDialogTexts& texts) {
    TWhatsNewDialog dialog(texts, open_);
    dialog.exec();
}
