#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "gui/desktop/desktop_services.h"
#include "gui/desktop/web_links.h"

class QWidget;

// The Help menu's hand-offs: the help page, the program's web page, a web search about lucid
// dreaming, the About box, and the volume mixer. The mixer's test sound is the main window's
// part (it plays through the program's sound queue).
class DesktopHelpLinks : public HelpLinks {
public:
    struct Context {
        QWidget* window = nullptr;  // owner of the About box
        QString programFolder;      // ends with "/"
        // A sentence for the status line (a mixer that is not installed, a missing help page).
        std::function<void(const QString&)> setStatusText;
        // Left empty: the desktop's own (QDesktopServices, QProcess, XDG_CURRENT_DESKTOP, PATH).
        UrlOpener openUrl;
        std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
        std::function<QString(const QString&)> findExecutable;
        QString desktops;
    };

    explicit DesktopHelpLinks(Context context);

    void ShowHelpContents() override;
    // Browsers are handed the page at its section through a small page of the user's cache
    // that forwards to it: the desktop's opener drops the "#section" of a file's address.
    void ShowHelpSection(const QString& section) override;
    void LearnMoreAboutLucidDreaming() override;
    void VisitHomepage() override;
    void VisitForum() override;
    void ShowAbout() override;
    void OpenVolumeMixer() override;

    QString HelpFilePath() const { return context_.programFolder + "Somnicue.html"; }

private:
    // Opens the address; when nothing can, the status line tells the user to open `shown`.
    void Open(const QUrl& address, const QString& shown);
    void OpenWeb(const QUrl& address);

    Context context_;
};

// The About box's text: name, version, and the Qt and GStreamer versions the program runs on.
QString AboutText();
