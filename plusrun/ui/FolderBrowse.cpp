#include "plusrun/ui/FolderBrowse.h"

#include <QFileDialog>

namespace {

// Folders as QFileDialog shows them, starting at the top of the file system as the
// shell's browse starts at the desktop.
class QtFolderBrowseService : public FolderBrowseService {
public:
    QString Browse(QWidget* owner, const QString& title) override {
        return QFileDialog::getExistingDirectory(owner, title, QStringLiteral("/"));
    }
};

FolderBrowseService* g_pFolderBrowseService = nullptr;

} // namespace

FolderBrowseService& FolderBrowse() {
    static QtFolderBrowseService qtService;
    return g_pFolderBrowseService ? *g_pFolderBrowseService : qtService;
}

void SetFolderBrowseService(FolderBrowseService* service) {
    g_pFolderBrowseService = service;
}
