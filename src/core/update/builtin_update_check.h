#pragma once

#include <string>

#include "core/update/downloader.h"
#include "core/update/version_compare.h"

// The update check the program runs itself when no external updater is installed. It is split in
// two: EvaluateBuiltInUpdateCheck does the work that may take long (reading the descriptor,
// downloading) and can run on a worker thread; PresentUpdateCheckOutcome shows the outcome and
// runs on the user-interface thread.

struct BuiltInCheckRequest {
    std::string name;      // the program's name, "Somnicue"
    std::string folder;    // the folder that holds the descriptor
    std::string title;     // caption of the message box and the dialog
    std::string switches;  // see update_switches.h
};

// The texts of the what's-new dialog.
struct WhatsNewDialogTexts {
    std::string webPage;           // the "visit program web page" button shows when non-empty
    std::string updaterPage;       // the updater page button shows when non-empty (never, here)
    std::string alternateAddress;  // opened instead of webPage when non-empty
    // The check could not reach the version file: the web-page button offers the page itself,
    // where the user may look for an update, not a download the check never found.
    bool checkFailed = false;
    std::string caption;
    std::string headline;
    // The new entries of the downloaded what's-new text, each version's marker as a heading; when
    // there are none, a sentence that points to the program's web page.
    std::string body;
    // The body holds downloaded entries. When it does not, the dialog shows the sentence plainly,
    // with no "WHAT'S NEW:" box around it: there is no news to show.
    bool bodyIsWhatsNew = false;
};

struct UpdateCheckOutcome {
    enum class Show { Nothing, UpToDateBox, WhatsNewDialog };
    Show show = Show::Nothing;
    UpdateCheckResult result = UpdateCheckResult::UpToDate;
    std::string boxCaption;  // the up-to-date message box
    std::string boxText;
    WhatsNewDialogTexts dialog;
};

// Where the outcome is shown: an information message box with an OK button, or the modal
// what's-new dialog.
class UpdatePresenter {
public:
    virtual ~UpdatePresenter() = default;
    virtual void ShowUpToDateBox(const std::string& caption, const std::string& text) = 0;
    virtual void ShowWhatsNewDialog(const WhatsNewDialogTexts& texts) = 0;
};

// Reads the descriptor in request.folder, checks the published version (unless -nohelperweb or
// the descriptor names no version file) and decides what to show, following the switches.
UpdateCheckOutcome EvaluateBuiltInUpdateCheck(const BuiltInCheckRequest& request,
                                              Downloader& downloader);

void PresentUpdateCheckOutcome(const UpdateCheckOutcome& outcome, UpdatePresenter& presenter);

// Both in one go, on the calling thread.
void RunBuiltInUpdateCheck(const BuiltInCheckRequest& request, Downloader& downloader,
                           UpdatePresenter& presenter);
