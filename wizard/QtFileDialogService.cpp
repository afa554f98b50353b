/*
 * Runs one open or save dialog with QFileDialog and returns the chosen path or nothing.
 */
#include "wizard/QtFileDialogService.h"

#include <QFileDialog>

namespace wizard {

std::optional<QString> QtFileDialogService::Run(const FileDialogSpec& dialog) {
    QFileDialog fileDialog(dialog.owner);
    fileDialog.setAcceptMode(dialog.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets the user pick a name of a file that does not exist, as the interface allows.
    fileDialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.save)
        fileDialog.setOption(QFileDialog::DontConfirmOverwrite);
    fileDialog.setNameFilters(QtNameFilters(dialog.filter));
    fileDialog.setDefaultSuffix(dialog.defaultExt);
    if (!dialog.initialName.isEmpty())
        fileDialog.selectFile(dialog.initialName);
    // A cancelled dialog, or one with no selection, gives nothing.
    if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
        return std::nullopt;
    return fileDialog.selectedFiles().constFirst();
}

} // namespace wizard
