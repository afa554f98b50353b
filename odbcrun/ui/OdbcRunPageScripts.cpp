/*
 * Lists the script entries with their sizes and takes the error log, the error handling, the merge
 * option and the number of parallel connections, turning them into a prepared load on Next.
 * OnInitDialog fills the list and finds the largest script size. CanLeaveForward writes the
 * choices into the plan and prepares the load, answering its questions through the three Ask
 * methods. It then either keeps the load or shows why it was refused and stays. A double click on
 * the list starts the preview program on the selected entry without waiting for it.
 */
#include "odbcrun/ui/OdbcRunPageScripts.h"

#include "odbcrun/ui/OdbcRunResources.h"
#include "odbcrun/ui/RunGlobals.h"
#include "wizard/FileDialogService.h"
#include "wizard/ListView.h"
#include "wizard/MessageService.h"

#include "odbcrun/core/script/NativePath.h"
#include "odbcrun/core/text/TextCodec.h"
#include "odbcrun/sys/StartDetached.h"

#include <QDateTime>
#include <QEvent>
#include <QSpinBox>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace odbcrun {

namespace {

constexpr wizard::ControlSpec kControls[] = {
    {wizard::IDC_STATIC, wizard::ControlKind::Label,
     "The following SQL scripts will be executed for selected database. Press Next button to "
     "start. DoubleClick on the script name to file preview.",
     7, 7, 286, 17},
    {IDC_LIST_SCRIPTS, wizard::ControlKind::ListView, "", 7, 24, 286, 152},
    {wizard::IDC_STATIC, wizard::ControlKind::Label, "Error log :", 8, 200, 47, 8,
     wizard::CS_RIGHT},
    {IDC_EDIT_ERRORLOG, wizard::ControlKind::Edit, "", 61, 198, 211, 13},
    {IDC_BROWSE_ERRORLOG, wizard::ControlKind::PushButton, "...", 275, 197, 18, 14},
    {IDC_CHECK_IGNORE, wizard::ControlKind::CheckBox,
     "Ignore all errors (do not show wrong statements, write log only)", 62, 216, 230, 10},
    {IDC_CHECK_MERGE, wizard::ControlKind::CheckBox, "Merge single-row INSERTs", 62, 230, 230, 10},
    // Last, so that the keys go from the list to the error log as before.
    {wizard::IDC_STATIC, wizard::ControlKind::Label, "Parallel connections :", 8, 184, 80, 8,
     wizard::CS_RIGHT},
    {IDC_SPIN_JOBS, wizard::ControlKind::SpinBox, "", 92, 182, 30, 13},
};

constexpr wizard::DialogTemplate kTemplate{IDD_PAGE_SCRIPTS, 300, 247, "Arial", 8, "", kControls};

// The size of a file that can be read, or nothing.
std::optional<long long> ReadableFileSize(const std::u16string& path) {
    // With an error code, a missing path, a folder or any other non-regular file gives nothing
    // instead of an exception.
    const std::filesystem::path native(NativePath(path));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec))
        return std::nullopt;
    const auto size = std::filesystem::file_size(native, ec);
    // A file that exists but cannot be opened for reading also gives nothing; an empty readable
    // file gives 0.
    if (ec || !std::ifstream(native, std::ios::binary))
        return std::nullopt;
    return static_cast<long long>(size);
}

} // namespace

COdbcRunPageScripts::COdbcRunPageScripts(QWidget* hostWnd, ServerConnection& connection,
                                         odbcrun::LoadPlan& plan, odbcrun::PreparedLoad& load,
                                         odbcrun::JournalStore& journals)
    : wizard::WizardPage(IDD_PAGE_SCRIPTS, hostWnd), m_connection(connection), m_plan(plan),
      m_load(load), m_journals(journals) {
    wizard::AddDialogTemplate(kTemplate);
}

bool COdbcRunPageScripts::OnInitDialog() {
    m_listScripts = GetDlgItemAs<QTreeWidget>(IDC_LIST_SCRIPTS);
    // Beside the list file, wherever the program was started from.
    SetDlgItemText(IDC_EDIT_ERRORLOG,
                   QString::fromStdU16String(AbsolutePath(
                       m_plan.m_list.m_strScriptDir + u"qld_error.log", CurrentFolder())));
    // Ignoring errors starts checked.
    CheckDlgButton(IDC_CHECK_IGNORE, true);
    // Connections data entries load on at the same time; as many as --jobs allows.
    GetDlgItemAs<QSpinBox>(IDC_SPIN_JOBS)->setRange(1, kMaxJobs);
    // The range is set first, so QSpinBox clamps the plan's value into it: a jobs value of 0 shows
    // as 1, and one above kMaxJobs shows as kMaxJobs.
    GetDlgItemAs<QSpinBox>(IDC_SPIN_JOBS)->setValue(m_plan.m_options.m_nJobs);
    wizard::InsertListColumn(m_listScripts, 0, QStringLiteral("SQL Script File"), Qt::AlignLeft,
                             300);
    wizard::InsertListColumn(m_listScripts, 1, QStringLiteral("Size"), Qt::AlignRight, 100);
    wizard::SetListGridLines(m_listScripts);

    // Reset, then raised to the size of the largest readable entry that is not a data file.
    // Invalid and missing entries leave it alone, so it stays 0 when no such entry is readable.
    g_nMaxScriptSize = 0;
    const ScriptList& scripts = m_plan.m_list;
    const auto& entries = scripts.m_arrScripts;
    // Row i shows entry i, which OnDblclkList relies on to go from a selected row back to its
    // entry.
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const std::u16string path = ResolveEntryPath(scripts, entries[i]);
        wizard::InsertListItem(m_listScripts, i,
                               QString::fromStdU16String(DisplayName(entries[i])));
        // An entry that has a reason to be invalid is never looked up on disk.
        if (!InvalidEntryReason(entries[i]).empty()) {
            wizard::SetListItemText(m_listScripts, i, 1, QStringLiteral("invalid entry"));
            continue;
        }
        const std::optional<long long> size = ReadableFileSize(path);
        if (!size) {
            wizard::SetListItemText(m_listScripts, i, 1, QStringLiteral("not found"));
            continue;
        }
        // A 2048 byte script, for example, shows "2048 bytes".
        wizard::SetListItemText(m_listScripts, i, 1, QStringLiteral("%1 bytes").arg(*size));
        if (*size > g_nMaxScriptSize && !IsDataFile(path))
            g_nMaxScriptSize = *size;
    }

    OnClicked(IDC_BROWSE_ERRORLOG, [this] { OnBrowseErrorLog(); });
    // Double clicks anywhere in the list, rows or the space below them.
    m_listScripts->viewport()->installEventFilter(this);
    return true;
}

bool COdbcRunPageScripts::eventFilter(QObject* watched, QEvent* event) {
    // Only double clicks on the list's viewport are taken, and they are not passed on; every other
    // event goes to the base filter.
    if (watched == m_listScripts->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        OnDblclkList();
        return true;
    }
    return wizard::WizardPage::eventFilter(watched, event);
}

bool COdbcRunPageScripts::CanLeaveForward() {
    // The choices are written into the plan before preparing, and stay there even when the load is
    // refused.
    const std::u16string logPath = GetDlgItemText(IDC_EDIT_ERRORLOG).toStdU16String();
    m_plan.m_strErrorLog = logPath;
    m_plan.m_options.m_bIgnoreErrors = IsDlgButtonChecked(IDC_CHECK_IGNORE);
    m_plan.m_options.m_bMergeInserts = IsDlgButtonChecked(IDC_CHECK_MERGE);
    m_plan.m_options.m_nJobs = GetDlgItemAs<QSpinBox>(IDC_SPIN_JOBS)->value();
    // Found now, not after the first failure of a run that can't log any. An earlier
    // preparation lets go of its journal first: the journal is held by one load at a time.
    m_load = odbcrun::PreparedLoad{};
    // The three callbacks let the preparation ask the user, on this page, about a stopped load, a
    // batch in doubt and a list already loaded.
    odbcrun::PreparedLoad load = odbcrun::PrepareLoad(
        m_plan, &m_connection, m_journals,
        [this](const odbcrun::StoppedLoad& stopped) { return AskToContinue(stopped); },
        [this](const odbcrun::DoubtfulBatch& doubt) { return AskToResend(doubt); },
        [this](int64_t loadedAt) { return AskToReload(loadedAt); });
    if (load.Refused())
        return Refuse(load);
    // The global log path changes only for a load that was accepted.
    g_strErrorLogPath = logPath;
    m_load = std::move(load);
    return true;
}

bool COdbcRunPageScripts::AskToContinue(const odbcrun::StoppedLoad& stopped) {
    // The journal time divided by 1000000 gives the milliseconds QDateTime takes, so it is counted
    // in nanoseconds; only the hour and minute are shown.
    const QString at = QDateTime::fromMSecsSinceEpoch(stopped.m_nJournalTime / 1000000)
                           .toString(QStringLiteral("HH:mm"));
    const QString text =
        QStringLiteral("A previous load stopped at %1, batch %2 (at %3). Continue from there?")
            .arg(QString::fromStdU16String(DisplayName(stopped.m_strEntry)))
            .arg(static_cast<qulonglong>(stopped.m_nBatches))
            .arg(at);
    // Only Yes gives true; any other answer gives false.
    return wizard::ShowMessage(this, text, QString(), wizard::MessageIcon::Question,
                               wizard::MessageButtons::YesNo) == wizard::IDYES;
}

bool COdbcRunPageScripts::AskToResend(const odbcrun::DoubtfulBatch& doubt) {
    const QString text =
        QStringLiteral("A previous load lost its connection while committing %1, batch %2: "
                       "whether it was committed is unknown. Send that batch again?")
            .arg(QString::fromStdU16String(DisplayName(doubt.m_strEntry)))
            .arg(static_cast<qulonglong>(doubt.m_nBatch));
    return wizard::ShowMessage(this, text, QString(), wizard::MessageIcon::Question,
                               wizard::MessageButtons::YesNo) == wizard::IDYES;
}

bool COdbcRunPageScripts::AskToReload(int64_t loadedAt) {
    // The same nanosecond time, shown with its date as well as its time.
    const QString at = QDateTime::fromMSecsSinceEpoch(loadedAt / 1000000)
                           .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString text = QStringLiteral("This list was loaded completely into this database at "
                                        "%1. Load it again, adding its rows a second time?")
                             .arg(at);
    return wizard::ShowMessage(this, text, QString(), wizard::MessageIcon::Question,
                               wizard::MessageButtons::YesNo) == wizard::IDYES;
}

bool COdbcRunPageScripts::Refuse(const odbcrun::PreparedLoad& load) {
    // An empty error log problem means the refusal has another cause, told by m_strRefusal.
    // Otherwise the log's name and problem are shown, and the focus goes to its field so it can be
    // changed.
    if (load.m_strErrorLogProblem.empty()) {
        wizard::ShowMessage(this, QString::fromStdString(load.m_strRefusal),
                            QStringLiteral("Warning!"), wizard::MessageIcon::Exclamation);
        return false;
    }
    wizard::ShowMessage(
        this,
        QStringLiteral("The error log can't be written:\n%1\n%2\nChoose another file, "
                       "or empty the field to write no log.")
            .arg(QString::fromStdU16String(DisplayName(m_plan.m_strErrorLog)),
                 QString::fromStdU16String(load.m_strErrorLogProblem)),
        QStringLiteral("Warning!"), wizard::MessageIcon::Exclamation);
    GetDlgItem(IDC_EDIT_ERRORLOG)->setFocus();
    return false;
}

void COdbcRunPageScripts::OnBrowseErrorLog() {
    // A save dialog starting from the field's current text; the field changes only when a file was
    // chosen.
    wizard::FileDialogSpec dialog;
    dialog.owner = this;
    dialog.save = true;
    dialog.initialName = GetDlgItemText(IDC_EDIT_ERRORLOG);
    dialog.defaultExt = QStringLiteral("log");
    dialog.filter = QStringLiteral("Error logs (*.log)|*.log|All Files (*.*)|*.*||");
    if (const std::optional<QString> path = wizard::FileDialogs().Run(dialog))
        SetDlgItemText(IDC_EDIT_ERRORLOG, *path);
}

void COdbcRunPageScripts::OnDblclkList() {
    // Nothing happens when no row is selected, as after a double click below the rows.
    const QList<QTreeWidgetItem*> selected = m_listScripts->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = m_listScripts->indexOfTopLevelItem(selected.first());
    const std::u16string path = ResolveEntryPath(m_plan.m_list, m_plan.m_list.m_arrScripts.at(row));
    const QString shownPath =
        QString::fromStdU16String(DisplayName(FromNativeBytes(NativePath(path))));

    // The wizard goes on while the viewer is open.
    const int error = StartDetached(m_strPreviewProgram.toStdString(), {NativePath(path)});
    // ENOENT means the program itself was not found. Any other nonzero error shows the program and
    // path, and 0 shows nothing.
    if (error == ENOENT) {
        wizard::ShowMessage(
            this,
            QStringLiteral("The preview needs the program %1, which was not found. "
                           "Install it (xdg-open comes with xdg-utils) or open the file "
                           "yourself:\n%2")
                .arg(m_strPreviewProgram, shownPath),
            QStringLiteral("Execute Error!"), wizard::MessageIcon::Stop);
    } else if (error != 0) {
        wizard::ShowMessage(this, QStringLiteral("%1 \"%2\"").arg(m_strPreviewProgram, shownPath),
                            QStringLiteral("Execute Error!"), wizard::MessageIcon::Stop);
    }
}

} // namespace odbcrun
