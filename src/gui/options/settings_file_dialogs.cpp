/*
 * Runs the settings' Save As and Load From choices through one Qt file dialog, modal over the
 * parent given at construction. Both public calls go to Run, which sets the accept mode and file
 * mode from the save flag; a cancelled dialog, or one that returns no file, gives no value.
 */
#include "gui/options/settings_file_dialogs.h"

#include <QFileDialog>

std::optional<std::string> SettingsFileDialogs::ChooseSaveFile(const FileDialogRequest& request) {
    return Run(request, true);
}

std::optional<std::string> SettingsFileDialogs::ChooseOpenFile(const FileDialogRequest& request) {
    return Run(request, false);
}

std::optional<std::string> SettingsFileDialogs::Run(const FileDialogRequest& request, bool save) {
    QFileDialog dialog(parent_, QString::fromStdString(request.title),
                       QString::fromStdString(request.initialFolder));
    QStringList filters;
    for (const FileTypeFilter& filter : request.filters) {
        // The label's own pattern is the Windows spelling; the dialog filters by the Linux one.
        const std::string name = filter.label.substr(0, filter.label.find(" ("));
        filters << QString::fromStdString(name + " (" + filter.pattern + ")");
    }
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The option is the inverse of the request's flag, so the dialog asks before overwriting only
    // when the request asks for that.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // Only the first selected file is returned, because ExistingFile and AnyFile allow one file
    // each.
    return dialog.selectedFiles().first().toStdString();
}
