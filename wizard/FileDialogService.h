#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace wizard {

// The platform's file-open and file-save dialogs, through one service that tests replace.

struct FileDialogSpec {
    QWidget* owner = nullptr;
    bool save = false;   // a save dialog: no question when the file exists
    QString initialName; // the proposed file name
    QString defaultExt;  // appended when the name typed has none; empty for none
    QString filter;      // Windows form: "Text (*.txt)|*.txt|All Files (*.*)|*.*||"
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // The chosen file's full path, or nothing when the dialog was cancelled. A name that
    // names no existing file is accepted.
    virtual std::optional<QString> Run(const FileDialogSpec& dialog) = 0;
};

// The service in use; the Qt one unless another was set.
FileDialogService& FileDialogs();
// Sets the service (not owned); null restores the Qt one.
void SetFileDialogService(FileDialogService* service);

// The Windows filter as Qt name filters: "Text (*.txt)", "All Files (*)" and so on.
QStringList QtNameFilters(const QString& windowsFilter);

} // namespace wizard
