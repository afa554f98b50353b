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
    // A folder without COMMIT_ALL.bat leaves the list empty; the first Next says so.
    ParseMasterBatch(m_strScriptDir, m_scripts, DiskFolders());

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

} // namespace plusrun
