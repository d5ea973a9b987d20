#pragma once

#include <functional>
#include <string>

#include <QDialog>

#include "core/update/builtin_update_check.h"

class QPlainTextEdit;
class QLineEdit;
class QPushButton;

// Texts with CR LF or CR CR LF line ends (as the update check writes them) in Qt's form: every
// run of CRs before an LF, and a lone CR, is one line break.
QString UpdateDisplayText(const std::string& text);

// Opens an address in the user's browser; only http and https addresses are opened. When nothing
// can open it, a message says which address to open by hand.
void OpenWebAddress(const std::string& address);

// The what's-new dialog: a headline, the "WHAT'S NEW:" label and the what's-new text (or, when no
// news was downloaded, the sentence that points to the web page, plainly), and the buttons " Visit
// program web page to download update. " (shown when there is a web page; the dialog stays open; "
// Visit program web page. " after a failed check), " Visit VekUpdater web page for advanced update
// checking. " (shown when there is an updater page) and " Done. ". Caption and no close box; Enter
// closes it as well, and Escape and Ctrl+W close it as they close other secondary windows.
class WhatsNewDialog : public QDialog {
    Q_OBJECT

public:
    // The results of exec(): " Done. " and Enter; Escape and Ctrl+W give QDialog::Rejected.
    static constexpr int kDoneCode = 8;
    static constexpr int kEnterCode = 1;

    using AddressOpener = std::function<void(const std::string&)>;

    explicit WhatsNewDialog(const WhatsNewDialogTexts& texts,
                            const AddressOpener& open = OpenWebAddress, QWidget* parent = nullptr);

    QPlainTextEdit* Headline() const { return headline_; }
    QPlainTextEdit* Body() const { return body_; }
    QPushButton* VisitWebPageButton() const { return visitWebPage_; }
    QPushButton* VisitUpdaterPageButton() const { return visitUpdaterPage_; }
    QPushButton* DoneButton() const { return done_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The headline's box as tall as its text at the box's width.
    void FitHeadline();

    QPlainTextEdit* headline_ = nullptr;
    QLineEdit* label_ = nullptr;
    QPlainTextEdit* body_ = nullptr;
    QPushButton* visitWebPage_ = nullptr;
    QPushButton* visitUpdaterPage_ = nullptr;
    QPushButton* done_ = nullptr;
};
