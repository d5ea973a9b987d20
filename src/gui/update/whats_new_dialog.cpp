#include "gui/update/whats_new_dialog.h"

#include <algorithm>

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QShortcut>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "core/update/downloader.h"

QString UpdateDisplayText(const std::string& text) {
    static const QRegularExpression lineEnd("\r+\n|\r");
    return QString::fromStdString(text).replace(lineEnd, "\n");
}

void OpenWebAddress(const std::string& address) {
    // The address comes from the descriptor or the version file: never a local file or program.
    if (IsWebAddress(address) &&
        !QDesktopServices::openUrl(QUrl(QString::fromStdString(address)))) {
        // Nothing could open it: the user is told where to go, over the dialog that asked.
        QMessageBox::information(QApplication::activeWindow(), "Somnicue",
                                 "No web browser or help viewer is set up: open " +
                                     QString::fromStdString(address) + " yourself.");
    }
}

WhatsNewDialog::WhatsNewDialog(const WhatsNewDialogTexts& texts, const AddressOpener& open,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("WhatsNewDialog");
    setWindowTitle(QString::fromStdString(texts.caption));
    // 390 x 229 dialog units at the usual 8-point dialog font.
    resize(585, 372);

    headline_ = new QPlainTextEdit(UpdateDisplayText(texts.headline), this);
    headline_->setObjectName("EditHeadline");
    headline_->setReadOnly(true);
    headline_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    label_ = new QLineEdit("WHAT'S NEW:", this);
    label_->setObjectName("EditWhatsNewLabel");
    label_->setReadOnly(true);
    label_->setFrame(false);
    label_->setFocusPolicy(Qt::NoFocus);

    body_ = new QPlainTextEdit(UpdateDisplayText(texts.body), this);
    body_->setObjectName("EditWhatsNew");
    body_->setReadOnly(true);
    body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    visitWebPage_ =
        new QPushButton(texts.checkFailed ? " Visit program web page. "
                                          : " Visit program web page to download update. ",
                        this);
    visitWebPage_->setObjectName("ButtonVisitWebPage");
    visitUpdaterPage_ =
        new QPushButton(" Visit VekUpdater web page for advanced update checking. ", this);
    visitUpdaterPage_->setObjectName("ButtonVisitUpdaterPage");
    done_ = new QPushButton(" Done. ", this);
    done_->setObjectName("ButtonDone");
    for (QPushButton* button : {visitWebPage_, visitUpdaterPage_, done_}) {
        button->setAutoDefault(false);
    }
    visitWebPage_->setVisible(!texts.webPage.empty());
    visitUpdaterPage_->setVisible(!texts.updaterPage.empty());

    const std::string webTarget =
        texts.alternateAddress.empty() ? texts.webPage : texts.alternateAddress;
    connect(visitWebPage_, &QPushButton::clicked, this, [open, webTarget] { open(webTarget); });
    const std::string updaterPage = texts.updaterPage;
    connect(visitUpdaterPage_, &QPushButton::clicked, this,
            [open, updaterPage] { open(updaterPage); });
    connect(done_, &QPushButton::clicked, this, [this] { done(kDoneCode); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(visitWebPage_);
    buttons->addWidget(visitUpdaterPage_);
    buttons->addStretch();
    buttons->addWidget(done_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(headline_);
    layout->addWidget(label_);
    layout->addWidget(body_, 1);
    if (!texts.bodyIsWhatsNew) {
        // No news was downloaded: the body's sentence shows plainly, with no "WHAT'S NEW:" box,
        // and the dialog is no taller than its texts and buttons.
        label_->hide();
        body_->hide();
        if (!texts.body.empty()) {
            auto* note = new QLabel(UpdateDisplayText(texts.body), this);
            note->setObjectName("LabelWebPageNote");
            note->setWordWrap(true);
            layout->addWidget(note);
        }
    }
    layout->addLayout(buttons);
    auto* close = new QShortcut(QKeySequence::Close, this);
    connect(close, &QShortcut::activated, this, &QDialog::reject);
    FitHeadline();
}

void WhatsNewDialog::FitHeadline() {
    // The whole headline shows (a failed check's reason and address run to several lines), at
    // least three lines and at most a dozen; a longer one scrolls.
    const QFontMetrics metrics = headline_->fontMetrics();
    const QMargins frame = headline_->contentsMargins();
    const int margin = 2 * static_cast<int>(headline_->document()->documentMargin());
    const int width = std::max(headline_->viewport()->width(), 100) - margin;
    const int textHeight =
        metrics
            .boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, headline_->toPlainText())
            .height();
    const int lines = std::clamp(textHeight / metrics.lineSpacing() + 1, 3, 12);
    headline_->setFixedHeight(lines * metrics.lineSpacing() + margin + frame.top() +
                              frame.bottom());
}

void WhatsNewDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitHeadline();
}

void WhatsNewDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FitHeadline();
    if (body_->isHidden()) {
        // Nothing grows without the what's-new text: as tall as the headline, now that its
        // height is known.
        setFixedHeight(sizeHint().height());
    }
}

void WhatsNewDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        done(kEnterCode);
        return;
    }
    QDialog::keyPressEvent(event);  // Escape rejects
}
