#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

class QWidget;

namespace plusrun {

// The folder-browse dialog, through one service that tests replace.
class FolderBrowseService {
public:
    virtual ~FolderBrowseService() = default;
    // The chosen folder's path, empty when the dialog was cancelled. The dialog opens over
    // owner, with a short caption and the instruction inside it.
    virtual QString Browse(QWidget* owner, const QString& caption, const QString& instruction) = 0;
};

// The service in use; the Qt one unless another was set.
FolderBrowseService& FolderBrowse();
// Sets the service (not owned); null restores the Qt one.
void SetFolderBrowseService(FolderBrowseService* service);

// Where a dialog of this size goes to be centred over owner: over the owner's window when it
// is shown, otherwise over the middle of its screen, where a wizard not yet shown appears.
QPoint CentredOver(const QWidget* owner, QSize size);

} // namespace plusrun
