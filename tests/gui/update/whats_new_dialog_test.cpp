#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "gui/update/whats_new_dialog.h"

// Tests the what's-new dialog on its own. Each test builds the dialog from a WhatsNewDialogTexts
// and an open callback that records or ignores addresses. It then shows the dialog, or runs it
// with exec, and checks which buttons and boxes are visible, how the texts were normalised, and
// which result each way of closing returns.
TEST(WhatsNewDialog, ButtonsFollowTheAddresses) {
    std::vector<std::string> opened;
    const auto open = [&](const std::string& address) { opened.push_back(address); };

    WhatsNewDialogTexts texts;
    texts.caption = "Update Check for: Somnicue";
    texts.headline = "Could not determine web page to check.";
    // Mixed line ends: CR CR LF, CR LF, and none at the end.
    texts.body = "a\r\r\nb\r\nc";
    texts.bodyIsWhatsNew = true;
    WhatsNewDialog noPage(texts, open);
    noPage.show();
    // With no web page set, neither page button shows.
    EXPECT_FALSE(noPage.VisitWebPageButton()->isVisible());
    EXPECT_FALSE(noPage.VisitUpdaterPageButton()->isVisible());
    EXPECT_TRUE(noPage.DoneButton()->isVisible());
    EXPECT_EQ(noPage.Body()->toPlainText(), "a\nb\nc");  // CR CR LF is one line break

    texts.webPage = "http://page/";
    texts.alternateAddress = "http://alternate/";
    WhatsNewDialog withPage(texts, open);
    withPage.show();
    ASSERT_TRUE(withPage.VisitWebPageButton()->isVisible());
    withPage.VisitWebPageButton()->click();
    EXPECT_TRUE(withPage.isVisible());  // the dialog stays open
    // When both a web page and an alternate address are set, the button opens the alternate one.
    EXPECT_EQ(opened, std::vector<std::string>{"http://alternate/"});
}

TEST(WhatsNewDialog, DoneAndEnterCloseItWithTheirCodes) {
    WhatsNewDialog dialog(WhatsNewDialogTexts{}, [](const std::string&) {});
    // A zero-delay shot fires inside exec's own event loop, so the Return key reaches the dialog
    // while exec is waiting.
    QTimer::singleShot(0, &dialog, [&] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &enter);
    });
    // Enter and Done close the dialog with different result codes, so a caller can tell them
    // apart.
    EXPECT_EQ(dialog.exec(), WhatsNewDialog::kEnterCode);
    QTimer::singleShot(0, &dialog, [&] { dialog.DoneButton()->click(); });
    EXPECT_EQ(dialog.exec(), WhatsNewDialog::kDoneCode);
}

// As other secondary windows of the desktop: Escape and Ctrl+W close it, wherever the focus is.
TEST(WhatsNewDialog, EscapeAndCtrlWCloseIt) {
    WhatsNewDialogTexts texts;
    texts.body = "Version 1.03\r\n- three";
    texts.bodyIsWhatsNew = true;
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Escape, Qt::NoModifier},
                                                              {Qt::Key_W, Qt::ControlModifier}};
    for (const auto& [key, modifiers] : keys) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        WhatsNewDialog dialog(texts, [](const std::string&) {});
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // The focus is put on the body, a child widget, so the key shows the shortcut works away
        // from the dialog itself.
        dialog.Body()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

// Nothing downloaded (the check failed, or the version has no what's-new text): no "WHAT'S NEW:"
// box, and no empty room where it would be; the sentence that points to the page shows plainly.
TEST(WhatsNewDialog, TheWhatsNewBoxShowsOnlyWithNews) {
    WhatsNewDialogTexts texts;
    texts.headline = "Could not download internet version file for Somnicue.";
    texts.body = "Please visit the Somnicue program web page for more information.";
    WhatsNewDialog without(texts, [](const std::string&) {});
    texts.body = "Version 1.03\r\n- three";
    texts.bodyIsWhatsNew = true;
    WhatsNewDialog with(texts, [](const std::string&) {});
    for (WhatsNewDialog* dialog : {&without, &with}) {
        dialog->show();
        // Lets the layouts settle so the visibility and heights below are final.
        QCoreApplication::processEvents();
    }
    auto label = [](WhatsNewDialog& dialog) {
        return dialog.findChild<QLineEdit*>("EditWhatsNewLabel");
    };
    EXPECT_FALSE(without.Body()->isVisible());
    EXPECT_FALSE(label(without)->isVisible());
    auto* note = without.findChild<QLabel*>("LabelWebPageNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "Please visit the Somnicue program web page for more information.");
    EXPECT_EQ(with.findChild<QLabel*>("LabelWebPageNote"), nullptr);
    EXPECT_TRUE(with.Body()->isVisible());
    EXPECT_TRUE(label(with)->isVisible());
    EXPECT_EQ(label(with)->text(), "WHAT'S NEW:");
    // The dialog without news is shorter by more than half the body's height, so the hidden box
    // leaves no empty room.
    EXPECT_LT(without.height(), with.height() - with.Body()->height() / 2);
    EXPECT_TRUE(without.DoneButton()->isVisible());
}

// A failed check: its reason and address run to several lines, all shown; the page is offered
// to look for an update by hand, not as a download the check never found.
TEST(WhatsNewDialog, AFailedCheckShowsItsWholeHeadlineAndOffersOnlyThePage) {
    WhatsNewDialogTexts texts;
    texts.caption = "Update Check for: Somnicue";
    texts.webPage = "http://page/";
    texts.headline =
        "Could not download internet version file for Somnicue at "
        "http://127.0.0.1:45123/a/rather/long/path/to/the/version/file/version.txt\r\n\r\nYou "
        "can visit the web page and check for updates manually.";
    // The same long headline is shown both as a failure and not as one; only the button text
    // should differ.
    for (bool failed : {false, true}) {
        SCOPED_TRACE(failed);
        texts.checkFailed = failed;
        WhatsNewDialog dialog(texts, [](const std::string&) {});
        dialog.show();
        QCoreApplication::processEvents();
        // A scroll maximum of zero means the whole headline, with its long address, fits without
        // scrolling.
        EXPECT_EQ(dialog.Headline()->verticalScrollBar()->maximum(), 0);  // nothing scrolled away
        EXPECT_EQ(
            dialog.VisitWebPageButton()->text(),
            failed ? " Visit program web page. " : " Visit program web page to download update. ");
        EXPECT_TRUE(dialog.VisitWebPageButton()->isVisible());
    }
}
