/*
 * Keeps the replaceable file-dialog service and turns Windows-style filter strings into Qt name
 * filters.
 */
#include "wizard/FileDialogService.h"

#include "wizard/QtFileDialogService.h"

#include <QRegularExpression>
#include <QStringList>

namespace wizard {

namespace {

FileDialogService* g_pFileDialogService = nullptr;

} // namespace

// The Qt service is built on the first call and is returned whenever no other service is set.
FileDialogService& FileDialogs() {
    static QtFileDialogService qtService;
    return g_pFileDialogService ? *g_pFileDialogService : qtService;
}

void SetFileDialogService(FileDialogService* service) {
    g_pFileDialogService = service;
}

QStringList QtNameFilters(const QString& windowsFilter) {
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read in pairs, and an empty description stops the loop. "Text (*.txt)|*.txt|All
    // Files (*.*)|*.*||" gives "Text (*.txt)" and "All Files (*)", and the loop stops at the first
    // empty part.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString description = parts[i];
        // The description's own parenthesised patterns are removed so that they do not show twice
        // once the patterns are appended.
        description.remove(trailingPatterns);
        // "*.*" would need a dot in the name here; every file is "*".
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        }
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

} // namespace wizard
