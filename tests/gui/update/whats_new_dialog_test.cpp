#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "gui/update/whats_new_dialog.h"

TEST(WhatsNewDialog, ButtonsFollowTheAddresses) {
    std::vector<std::string> opened;
    const auto open = [&](const std::string& address) { opened.push_back(address); };

    WhatsNewDialogTexts texts;
    texts.caption = "Update Check for: Somnicue";
    texts.headline = "Could not determine web page to check.";
    texts.body = "a\r\r\nb\r\nc";
    WhatsNewDialog noPage(texts, open);
    noPage.show();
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
    EXPECT_EQ(opened, std::vector<std::string>{"http://alternate/"});
}

TEST(WhatsNewDialog, DoneAndEnterCloseItEscapeDoesNot) {
    WhatsNewDialog dialog(WhatsNewDialogTexts{}, [](const std::string&) {});
    QTimer::singleShot(0, &dialog, [&] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &escape);
        EXPECT_TRUE(dialog.isVisible());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &enter);
    });
    EXPECT_EQ(dialog.exec(), WhatsNewDialog::kEnterCode);
    QTimer::singleShot(0, &dialog, [&] { dialog.DoneButton()->click(); });
    EXPECT_EQ(dialog.exec(), WhatsNewDialog::kDoneCode);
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
    for (bool failed : {false, true}) {
        SCOPED_TRACE(failed);
        texts.checkFailed = failed;
        WhatsNewDialog dialog(texts, [](const std::string&) {});
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.Headline()->verticalScrollBar()->maximum(), 0);  // nothing scrolled away
        EXPECT_EQ(
            dialog.VisitWebPageButton()->text(),
            failed ? " Visit program web page. " : " Visit program web page to download update. ");
        EXPECT_TRUE(dialog.VisitWebPageButton()->isVisible());
    }
}
