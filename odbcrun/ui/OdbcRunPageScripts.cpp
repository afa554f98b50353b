#include "odbcrun/ui/OdbcRunPageScripts.h"

#include "odbcrun/ui/OdbcRunResources.h"
#include "odbcrun/ui/RunGlobals.h"
#include "wizard/FileDialogService.h"
#include "wizard/ListView.h"
#include "wizard/MessageService.h"

#include "odbcrun/core/ErrorLog.h"
#include "odbcrun/core/TextCodec.h"
#include "odbcrun/sys/JournalFile.h"
#include "odbcrun/sys/JournalResume.h"
#include "odbcrun/sys/StartDetached.h"

#include <QDateTime>
#include <QEvent>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace {

constexpr ControlSpec kControls[] = {
    {IDC_STATIC, ControlKind::Label,
     "The following SQL scripts will be executed for selected database. Press Next button to "
     "start. DoubleClick on the script name to file preview.",
     7, 7, 286, 17},
    {IDC_LIST_SCRIPTS, ControlKind::ListView, "", 7, 24, 286, 182},
    {IDC_STATIC, ControlKind::Label, "Error log :", 8, 212, 47, 8, CS_RIGHT},
    {IDC_EDIT_ERRORLOG, ControlKind::Edit, "", 61, 210, 211, 13},
    {IDC_BROWSE_ERRORLOG, ControlKind::PushButton, "...", 275, 209, 18, 14},
    {IDC_CHECK_IGNORE, ControlKind::CheckBox,
     "Ignore all errors (do not show wrong statements, write log only)", 62, 228, 230, 10},
};

constexpr DialogTemplate kTemplate{IDD_PAGE_SCRIPTS, 300, 247, "Arial", 8, "", kControls};

// The size of a file that can be read, or nothing.
std::optional<long long> ReadableFileSize(const std::u16string& path) {
    const std::filesystem::path native(NativePath(path));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec))
        return std::nullopt;
    const auto size = std::filesystem::file_size(native, ec);
    if (ec || !std::ifstream(native, std::ios::binary))
        return std::nullopt;
    return static_cast<long long>(size);
}

} // namespace

COdbcRunPageScripts::COdbcRunPageScripts(QWidget* hostWnd, ServerConnection& connection,
                                         const ScriptList& scripts)
    : WizardPage(IDD_PAGE_SCRIPTS, hostWnd), m_connection(connection), m_scripts(scripts) {
    AddDialogTemplate(kTemplate);
}

bool COdbcRunPageScripts::OnInitDialog() {
    m_listScripts = GetDlgItemAs<QTreeWidget>(IDC_LIST_SCRIPTS);
    SetDlgItemText(IDC_EDIT_ERRORLOG, QStringLiteral("qld_error.log"));
    CheckDlgButton(IDC_CHECK_IGNORE, true);
    InsertListColumn(m_listScripts, 0, QStringLiteral("SQL Script File"), Qt::AlignLeft, 300);
    InsertListColumn(m_listScripts, 1, QStringLiteral("Size"), Qt::AlignRight, 100);
    SetListGridLines(m_listScripts);

    g_nMaxScriptSize = 0;
    const auto& entries = m_scripts.m_arrScripts;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const std::u16string path = ResolveEntryPath(m_scripts, entries[i]);
        InsertListItem(m_listScripts, i, QString::fromStdU16String(DisplayName(entries[i])));
        if (!InvalidEntryReason(entries[i]).empty()) {
            SetListItemText(m_listScripts, i, 1, QStringLiteral("invalid entry"));
            continue;
        }
        const std::optional<long long> size = ReadableFileSize(path);
        if (!size) {
            SetListItemText(m_listScripts, i, 1, QStringLiteral("not found"));
            continue;
        }
        SetListItemText(m_listScripts, i, 1, QStringLiteral("%1 bytes").arg(*size));
        if (*size > g_nMaxScriptSize && !IsDataFile(path))
            g_nMaxScriptSize = *size;
    }

    OnClicked(IDC_BROWSE_ERRORLOG, [this] { OnBrowseErrorLog(); });
    // Double clicks anywhere in the list, rows or the space below them.
    m_listScripts->viewport()->installEventFilter(this);
    return true;
}

bool COdbcRunPageScripts::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_listScripts->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        OnDblclkList();
        return true;
    }
    return WizardPage::eventFilter(watched, event);
}

bool COdbcRunPageScripts::CanLeaveForward() {
    const std::u16string logPath = GetDlgItemText(IDC_EDIT_ERRORLOG).toStdU16String();
    // Found now, not after the first failure of a run that can't log any.
    const std::u16string problem = logPath.empty() ? logPath : ErrorLogProblem(logPath);
    if (!problem.empty()) {
        ShowMessage(this,
                    QStringLiteral("The error log can't be written:\n%1\n%2\nChoose another file, "
                                   "or empty the field to write no log.")
                        .arg(QString::fromStdU16String(DisplayName(logPath)),
                             QString::fromStdU16String(problem)),
                    QStringLiteral("Warning!"), MessageIcon::Exclamation);
        GetDlgItem(IDC_EDIT_ERRORLOG)->setFocus();
        return false;
    }
    g_strErrorLogPath = logPath;
    g_bIgnoreErrors = IsDlgButtonChecked(IDC_CHECK_IGNORE);
    AskToResume();
    return true;
}

void COdbcRunPageScripts::AskToResume() {
    g_bResumeRun = false;
    if (m_scripts.m_strListFile.empty())
        return;
    std::u16string server, database;
    m_connection.GetServerAndDatabase(server, database);
    const JournalHeader header{ToNativeBytes(m_scripts.m_strListFile), ToUtf8(server),
                               ToUtf8(database)};
    JournalState state;
    ResumePoint point;
    std::string reason;
    if (FindResumableJournal(m_scripts, header, nullptr, state, point, reason) != JOURNAL_RESUMABLE)
        return;
    // The entry the run goes on with; after a finished entry, the next one at its start.
    const size_t entry = static_cast<size_t>(point.m_nEntry);
    const std::u16string name = entry < m_scripts.m_arrScripts.size()
                                    ? m_scripts.m_arrScripts[entry]
                                    : FromNativeBytes(state.m_position.m_strEntry);
    uint64_t size = 0;
    int64_t time = 0;
    CJournalFile::Stamp(CJournalFile::PathFor(m_scripts.m_strListFile), size, time);
    const QString at =
        QDateTime::fromMSecsSinceEpoch(time / 1000000).toString(QStringLiteral("HH:mm"));
    const QString text =
        QStringLiteral("A previous load stopped at %1, batch %2 (at %3). Continue from there?")
            .arg(QString::fromStdU16String(DisplayName(name)))
            .arg(static_cast<qulonglong>(point.m_nBatches))
            .arg(at);
    if (ShowMessage(this, text, QString(), MessageIcon::Question, MessageButtons::YesNo) == IDYES) {
        g_bResumeRun = true;
        g_resumePoint = point;
    }
}

void COdbcRunPageScripts::OnBrowseErrorLog() {
    FileDialogSpec dialog;
    dialog.owner = this;
    dialog.save = true;
    dialog.initialName = GetDlgItemText(IDC_EDIT_ERRORLOG);
    dialog.defaultExt = QStringLiteral("log");
    dialog.filter = QStringLiteral("Error logs (*.log)|*.log|All Files (*.*)|*.*||");
    if (const std::optional<QString> path = FileDialogs().Run(dialog))
        SetDlgItemText(IDC_EDIT_ERRORLOG, *path);
}

void COdbcRunPageScripts::OnDblclkList() {
    const QList<QTreeWidgetItem*> selected = m_listScripts->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = m_listScripts->indexOfTopLevelItem(selected.first());
    const std::u16string path = ResolveEntryPath(m_scripts, m_scripts.m_arrScripts.at(row));
    const QString shownPath =
        QString::fromStdU16String(DisplayName(FromNativeBytes(NativePath(path))));

    // The wizard goes on while the viewer is open.
    const int error = StartDetached(m_strPreviewProgram.toStdString(), {NativePath(path)});
    if (error == ENOENT) {
        ShowMessage(this,
                    QStringLiteral("The preview needs the program %1, which was not found. "
                                   "Install it (xdg-open comes with xdg-utils) or open the file "
                                   "yourself:\n%2")
                        .arg(m_strPreviewProgram, shownPath),
                    QStringLiteral("Execute Error!"), MessageIcon::Stop);
    } else if (error != 0) {
        ShowMessage(this, QStringLiteral("%1 \"%2\"").arg(m_strPreviewProgram, shownPath),
                    QStringLiteral("Execute Error!"), MessageIcon::Stop);
    }
}
