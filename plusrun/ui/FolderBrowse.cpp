#include "plusrun/ui/FolderBrowse.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace plusrun {

namespace {

// Folders as QFileDialog shows them, starting at the top of the file system as the
// shell's browse starts at the desktop. Qt's own dialog, since a native one takes neither
// a place nor a text of ours.
class QtFolderBrowseService : public FolderBrowseService {
public:
    QString Browse(QWidget* owner, const QString& caption, const QString& instruction) override {
        QFileDialog dialog(owner, caption, QStringLiteral("/"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* text = new QLabel(instruction, &dialog);
            text->setWordWrap(true);
            grid->addWidget(text, grid->rowCount(), 0, 1, grid->columnCount());
        }
        dialog.resize(dialog.sizeHint().expandedTo(QSize(560, 380)));
        dialog.move(CentredOver(owner, dialog.frameGeometry().size()));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().front();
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

QPoint CentredOver(const QWidget* owner, QSize size) {
    QPoint centre;
    if (owner && owner->window()->isVisible()) {
        centre = owner->window()->frameGeometry().center();
    } else {
        const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return QPoint(0, 0);
        centre = screen->availableGeometry().center();
    }
    return centre - QPoint(size.width() / 2, size.height() / 2);
}

} // namespace plusrun
