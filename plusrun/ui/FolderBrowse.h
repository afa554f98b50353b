#pragma once

#include <QString>

class QWidget;

// The folder-browse dialog, through one service that tests replace.
class FolderBrowseService {
public:
    virtual ~FolderBrowseService() = default;
    // The chosen folder's path, empty when the dialog was cancelled.
    virtual QString Browse(QWidget* owner, const QString& title) = 0;
};

// The service in use; the Qt one unless another was set.
FolderBrowseService& FolderBrowse();
// Sets the service (not owned); null restores the Qt one.
void SetFolderBrowseService(FolderBrowseService* service);
