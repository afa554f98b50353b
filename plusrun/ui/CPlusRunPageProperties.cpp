#include "plusrun/ui/CPlusRunPageProperties.h"

#include "plusrun/core/FolderLookup.h"
#include "plusrun/core/MasterBatch.h"
#include "plusrun/ui/AnsiText.h"
#include "plusrun/ui/ReadableRows.h"
#include "plusrun/ui/Resource.h"
#include "plusrun/ui/ScriptSize.h"
#include "wizard/ListView.h"

#include <QLabel>
#include <QTreeWidget>

namespace plusrun {

CPlusRunPageProperties::CPlusRunPageProperties(unsigned templateId, QWidget* host,
                                               const std::string& strScriptDir,
                                               std::vector<std::string>& scripts)
    : wizard::WizardPage(templateId, host), m_strScriptDir(strScriptDir), m_scripts(scripts) {}

bool CPlusRunPageProperties::OnInitDialog() {
    // A folder without COMMIT_ALL.bat leaves the list empty; the first Next says so. The
    // host asks about the batch files that can't be read before anything runs.
    ParseMasterBatch(m_strScriptDir, m_scripts, DiskFolders(), &m_unopened);

    auto* list = GetDlgItemAs<QTreeWidget>(IDC_LIST_SCRIPTS);
    const int width = list->contentsRect().width();
    wizard::InsertListColumn(list, 0, QStringLiteral("Script"), Qt::AlignLeft, width - 118);
    wizard::InsertListColumn(list, 1, QStringLiteral("Size"), Qt::AlignLeft, 100);
    wizard::SetListGridLines(list);
    MakeRowsReadable(list);
    // The note's mnemonic (the N of Next) goes to the list, the next control in tab order.
    GetDlgItemAs<QLabel>(IDC_STATIC_START_NOTE)->setBuddy(list);

    for (int i = 0; i < static_cast<int>(m_scripts.size()); ++i) {
        const std::string& script = m_scripts[static_cast<std::size_t>(i)];
        wizard::InsertListItem(list, i, FromAnsi(script));
        wizard::SetListItemText(list, i, 1, QString::fromStdString(ScriptSizeText(script)));
    }
    return true;
}

void CPlusRunPageProperties::MarkSkipped(std::size_t nFirst) {
    auto* list = GetDlgItemAs<QTreeWidget>(IDC_LIST_SCRIPTS);
    const QBrush greyed = list->palette().brush(QPalette::Disabled, QPalette::Text);
    for (std::size_t i = 0; i < nFirst && i < m_scripts.size(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(static_cast<int>(i));
        item->setText(1, QStringLiteral("skipped"));
        for (int column = 0; column < 2; ++column)
            item->setForeground(column, greyed);
    }
}

} // namespace plusrun
