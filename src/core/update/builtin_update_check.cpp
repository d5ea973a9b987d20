/*
 * Decides what the built-in update check shows, then shows it. EvaluateBuiltInUpdateCheck reads
 * the descriptor, checks the published version through CheckRemoteVersion when allowed, and fills
 * an UpdateCheckOutcome: nothing, the up-to-date box or the what's-new dialog, with their texts.
 * PresentUpdateCheckOutcome only passes that outcome to the presenter, so the evaluation needs no
 * presenter and the presentation needs no downloader.
 */
#include "core/update/builtin_update_check.h"

#include "core/update/remote_fetch.h"
#include "core/update/tag_reader.h"
#include "core/update/update_switches.h"
#include "core/update/updater_handoff.h"
#include "core/update/whats_new.h"

namespace {

bool IsNoTitle(const std::string& title) {
    return title.empty() || title == ".";
}

}  // namespace

UpdateCheckOutcome EvaluateBuiltInUpdateCheck(const BuiltInCheckRequest& request,
                                              Downloader& downloader) {
    UpdateCheckOutcome outcome;
    UpdateDescriptor descriptor;
    // With no descriptor found, every descriptor field keeps its default, so webPage and the
    // version file are empty and no remote check runs.
    const std::string descriptorPath = FindUpdateDescriptor(request.folder);
    if (!descriptorPath.empty()) {
        ReadUpdateDescriptor(descriptorPath, descriptor);
    }
    std::string webPage = descriptor.webPage;
    std::string title = request.title;
    std::string message;
    std::string shownWhatsNew;
    const bool useWeb = !HasSwitch(request.switches, kSwitchNoHelperWeb);
    const bool silent = HasSwitch(request.switches, kSwitchSilentError);

    // Without the remote check, result keeps its UpToDate default and message stays empty, so the
    // dialog below is still built when a title is given.
    if (useWeb && !descriptor.versionFileRemote.empty()) {
        const RemoteVersionCheck check = CheckRemoteVersion(
            request.name, descriptor.versionFileRemote, descriptor.version, downloader);
        outcome.result = check.result;
        message = check.message;
        shownWhatsNew = check.whatsNew.shownText;
        if (!check.webPageOverride.empty()) {
            webPage = check.webPageOverride;
        }
        if (check.result == UpdateCheckResult::UpToDate) {
            // Up to date under a quiet switch or with no title: nothing is shown.
            if (IsQuietCheck(request.switches) || IsNoTitle(title)) {
                return outcome;
            }
            outcome.show = UpdateCheckOutcome::Show::UpToDateBox;
            outcome.boxCaption = title;
            // Example: an empty name and version "1.2" give "The program is up to date (v1.2)."
            // and, after a blank line, "Update check complete."
            outcome.boxText = (request.name.empty() ? std::string("The program") : request.name) +
                              " is up to date (v" + descriptor.version +
                              ").\r\n\r\n Update check complete.";
            return outcome;
        }
        // The silent switch hides only a failed check and a newer local copy; a newer published
        // version is still shown.
        if (silent && (check.result == UpdateCheckResult::Failed ||
                       check.result == UpdateCheckResult::LocalIsNewer)) {
            return outcome;
        }
        if (IsNoTitle(title)) {
            title = UpdateCheckTitle(request.name);
        }
    }
    // Only an empty title stops here. Without the remote check a "." title passes and becomes the
    // caption; after the check it has already been replaced.
    if (title.empty()) {
        return outcome;
    }

    // The comparison or failure message, if any, comes first, separated by a blank line.
    const std::string prefix = message.empty() ? "" : message + "\r\n\r\n";
    std::string headline;
    if (webPage.empty()) {
        headline = prefix + "Could not determine web page to check.";
    } else if (outcome.result == UpdateCheckResult::NewerAvailable) {
        headline = prefix + "You can now visit the web page and download the latest update.";
    } else {
        headline = prefix + "You can visit the web page and check for updates manually.";
    }
    // The updater's own page is never offered by this check (see -dontoffervekupdaterpage).
    outcome.show = UpdateCheckOutcome::Show::WhatsNewDialog;
    outcome.dialog.webPage = webPage;
    outcome.dialog.checkFailed = outcome.result == UpdateCheckResult::Failed;
    outcome.dialog.caption = title;
    outcome.dialog.headline = headline;
    // An empty shownWhatsNew, after a failed check or when no entries were extracted, gives the
    // plain pointer to the web page.
    outcome.dialog.bodyIsWhatsNew = !shownWhatsNew.empty();
    outcome.dialog.body =
        outcome.dialog.bodyIsWhatsNew
            ? ToDisplayLineEnds(ReadableVersionMarkers(shownWhatsNew))
            : "Please visit the " + request.name +
                  " program web page for more information and to learn about the latest features.";
    return outcome;
}

void PresentUpdateCheckOutcome(const UpdateCheckOutcome& outcome, UpdatePresenter& presenter) {
    switch (outcome.show) {
        case UpdateCheckOutcome::Show::Nothing:
            break;
        case UpdateCheckOutcome::Show::UpToDateBox:
            presenter.ShowUpToDateBox(outcome.boxCaption, outcome.boxText);
            break;
        case UpdateCheckOutcome::Show::WhatsNewDialog:
            presenter.ShowWhatsNewDialog(outcome.dialog);
            break;
    }
}

void RunBuiltInUpdateCheck(const BuiltInCheckRequest& request, Downloader& downloader,
                           UpdatePresenter& presenter) {
    PresentUpdateCheckOutcome(EvaluateBuiltInUpdateCheck(request, downloader), presenter);
}
