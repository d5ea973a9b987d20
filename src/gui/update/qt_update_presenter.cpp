#include "gui/update/qt_update_presenter.h"

#include <QMessageBox>
#include <QPointer>
#include <QShortcut>

QtUpdatePresenter::QtUpdatePresenter(QWidget* owner, WhatsNewDialog::AddressOpener open)
    : owner_(owner), open_(std::move(open)) {}

void QtUpdatePresenter::ShowUpToDateBox(const std::string& caption, const std::string& text) {
    // On the heap: the owner may be destroyed while the box is open, and takes the box with it.
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Information, QString::fromStdString(caption),
                        UpdateDisplayText(text), QMessageBox::Ok, owner_);
    box->setObjectName("UpdateUpToDateBox");
    // Escape closes it (OK is its only button); Ctrl+W too, as other secondary windows.
    auto* close = new QShortcut(QKeySequence::Close, box);
    QObject::connect(close, &QShortcut::activated, box, &QMessageBox::accept);
    box->exec();
    delete box.data();
}

void QtUpdatePresenter::ShowWhatsNewDialog(const WhatsNewDialogTexts& texts) {
    WhatsNewDialog dialog(texts, open_);
    dialog.exec();
}
