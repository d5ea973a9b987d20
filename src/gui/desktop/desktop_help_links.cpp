/*
 * Carries out the Help menu: the local help page, optionally at a section through a forwarding
 * page in the cache folder, the program's web pages, the About box, and starting a volume mixer
 * found by FindVolumeMixer. The constructor fills the Context's startProgram, findExecutable and
 * desktops with desktop defaults when they are left empty. openUrl is instead checked on each call
 * in Open. Failures to open or start something are reported as a sentence through setStatusText.
 */
#include "gui/desktop/desktop_help_links.h"

#include <dlfcn.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#include "gui/desktop/volume_mixer.h"
#include "version.h"

namespace {

// The GStreamer library the sound module uses, asked for its version without starting it. The
// program does not link GStreamer (the module loads it at the first sound).
QString GStreamerVersion() {
    // RTLD_LOCAL keeps the library's symbols out of the global scope. If the sound module has
    // already loaded it, dlopen only raises its reference count, and dlclose below lowers it
    // again.
    void* library = dlopen("libgstreamer-1.0.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        return "not installed";
    }
    using VersionFunction = void(unsigned*, unsigned*, unsigned*, unsigned*);
    auto* version = reinterpret_cast<VersionFunction*>(dlsym(library, "gst_version"));
    QString text = "unknown";
    if (version != nullptr) {
        unsigned major = 0, minor = 0, micro = 0, nano = 0;
        version(&major, &minor, &micro, &nano);
        // The nano part is dropped: 1, 22, 0, 0 gives "1.22.0".
        text = QString("%1.%2.%3").arg(major).arg(minor).arg(micro);
    }
    dlclose(library);
    return text;
}

}  // namespace

QString AboutText() {
    // The three values fill %1, %2 and %3 in one pass, so a "%" inside a version string is not
    // read as a marker.
    return QString(
               "<h3>Somnicue %1</h3>"
               "<p>Plays a chime and a spoken suggestion at randomised times during the "
               "night, to help you notice that you are dreaming.</p>"
               "<p>Runs on Qt %2 and GStreamer %3.</p>")
        .arg(SOMNICUE_VERSION, qVersion(), GStreamerVersion());
}

DesktopHelpLinks::DesktopHelpLinks(Context context) : context_(std::move(context)) {
    if (!context_.startProgram) {
        context_.startProgram = [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
        };
    }
    if (!context_.findExecutable) {
        context_.findExecutable = [](const QString& name) {
            return QStandardPaths::findExecutable(name);
        };
    }
    // Only a null string reads the environment. An empty but non-null desktops value is kept as
    // given.
    if (context_.desktops.isNull()) {
        context_.desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    }
}

void DesktopHelpLinks::ShowHelpContents() {
    ShowHelpSection({});
}

void DesktopHelpLinks::ShowHelpSection(const QString& section) {
    // The help page is the program's own file, opened in the desktop's browser.
    const QString path = HelpFilePath();
    // Nothing is opened when the file is missing.
    if (!QFile::exists(path)) {
        context_.setStatusText("Help file not found: '" + path + "'.");
        return;
    }
    QUrl address = QUrl::fromLocalFile(path);
    if (!section.isEmpty()) {
        address.setFragment(section);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QFile forward(folder + "/help-" + section + ".html");
        // mkpath also succeeds when the folder already exists. If the folder or the file cannot be
        // written, the code falls through and opens the address with its fragment directly.
        if (QDir().mkpath(folder) && forward.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // The address is fully percent-encoded and then HTML-escaped, so an "&" or quote stays
            // valid inside both attributes.
            const QString target = address.toString(QUrl::FullyEncoded).toHtmlEscaped();
            forward.write(QString("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                  "<meta http-equiv=\"refresh\" content=\"0; url=%1\">"
                                  "</head><body><a href=\"%1\">Somnicue help</a></body></html>\n")
                              .arg(target)
                              .toUtf8());
            forward.close();
            // The status message names the help file itself, not the forwarding page.
            Open(QUrl::fromLocalFile(forward.fileName()), path);
            return;
        }
    }
    Open(address, path);
}

void DesktopHelpLinks::Open(const QUrl& address, const QString& shown) {
    // A supplied openUrl replaces QDesktopServices.
    const bool opened =
        context_.openUrl ? context_.openUrl(address) : QDesktopServices::openUrl(address);
    if (!opened) {
        context_.setStatusText("No web browser or help viewer is set up: open " + shown +
                               " yourself.");
    }
}

void DesktopHelpLinks::OpenWeb(const QUrl& address) {
    // An address IsWebAddress rejects is ignored without any message.
    if (IsWebAddress(address)) {
        Open(address, address.toString());
    }
}

void DesktopHelpLinks::LearnMoreAboutLucidDreaming() {
    OpenWeb(LucidDreamingSearchAddress());
}

void DesktopHelpLinks::VisitHomepage() {
    OpenWeb(ProgramPageAddress());
}

void DesktopHelpLinks::VisitForum() {
    // The program's page is on its forum: both items lead there.
    OpenWeb(ProgramPageAddress());
}

void DesktopHelpLinks::ShowAbout() {
    QMessageBox::about(context_.window, "About Somnicue", AboutText());
}

void DesktopHelpLinks::OpenVolumeMixer() {
    // The mixer is looked up from the desktop names and the executable finder, either of which may
    // be the default.
    const std::optional<MixerCommand> mixer =
        FindVolumeMixer(context_.desktops, context_.findExecutable);
    if (!mixer) {
        context_.setStatusText(QString("No volume mixer found: install the package %1 to set "
                                       "this program's volume.")
                                   .arg(kMixerPackage));
        return;
    }
    // startProgram answers false when the program cannot be started, and that sets the second
    // status message.
    if (!context_.startProgram(mixer->program, mixer->arguments)) {
        context_.setStatusText("Could not start the volume mixer " + mixer->program + ".");
    }
}
