#include "plusrun/ui/CplusrunApp.h"

#include "plusrun/core/FolderLookup.h"
#include "plusrun/core/Messages.h"
#include "plusrun/core/ScriptDir.h"
#include "plusrun/sys/OracleKeyTree.h"
#include "plusrun/sys/PlatformClient.h"
#include "plusrun/ui/AnsiText.h"
#include "plusrun/ui/CplusrunDlg.h"
#include "wizard/FileDialogService.h"
#include "wizard/MessageService.h"

#include <filesystem>
#include <system_error>

namespace plusrun {

namespace {

// The folder of a chosen file: the path up to and including its last separator; empty
// when it has none.
std::string FolderOf(const std::string& strPath) {
    const std::size_t last = strPath.find_last_of("\\/");
    return last == std::string::npos ? std::string() : strPath.substr(0, last + 1);
}

bool PathExists(const std::string& strPath) {
    std::error_code error;
    return std::filesystem::exists(strPath, error);
}

} // namespace

CplusrunApp::CplusrunApp(std::atomic<bool>& bStopRun) : m_bStopRun(bStopRun) {}

bool CplusrunApp::InitInstance() {
    if (!LocateScriptDir() || !ConfirmMasterBatch())
        return false;
    m_pScripts = std::make_unique<std::vector<std::string>>();

    CplusrunDlg dlg(*this);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return false;
}

int CplusrunApp::ExitInstance() {
    m_pScripts.reset();
    return 0;
}

bool CplusrunApp::LocateScriptDir() {
    if (!m_lpCmdLine.empty()) {
        // The folder is a plain prefix of file names: one without its separator would find
        // nothing, and a relative one the wrong files once the scripts run in the client
        // folder.
        m_strScriptDir = FullScriptDir(m_lpCmdLine, PlatformSeparator());
        return true;
    }
    if (wizard::ShowMessage(nullptr, QString::fromUtf8(kMsgNoBatchFile),
                            QString::fromUtf8(kCaptionWarning), wizard::MessageIcon::Question,
                            wizard::MessageButtons::YesNo) != wizard::IDYES)
        return false;
    return AskForMasterBatch();
}

bool CplusrunApp::ConfirmMasterBatch() {
    const DiskFolders folders;
    // A file chosen in another folder without one is named in turn.
    while (!folders.Exists(FindIgnoringCase(m_strScriptDir, kMasterBatchName, folders))) {
        QString text = QString::fromUtf8(kMsgNoMasterBatchIn);
        text.replace(QStringLiteral("%s"), FromAnsi(m_strScriptDir));
        if (wizard::ShowMessage(nullptr, text, QString::fromUtf8(kCaptionWarning),
                                wizard::MessageIcon::Question,
                                wizard::MessageButtons::YesNo) != wizard::IDYES ||
            !AskForMasterBatch())
            return false;
    }
    return true;
}

bool CplusrunApp::AskForMasterBatch() {
    wizard::FileDialogSpec dialog;
    dialog.filter = QStringLiteral("Command bat-file (COMMIT_ALL.bat)|COMMIT_ALL.bat|");
    for (;;) {
        const std::optional<QString> chosen = wizard::FileDialogs().Run(dialog);
        if (!chosen)
            return false;
        const std::string strPath = ToAnsi(*chosen);
        if (PathExists(strPath)) {
            m_strBatchFile = strPath;
            m_strScriptDir = FolderOf(strPath);
            return true;
        }
    }
}

const KeyTree& CplusrunApp::OracleKeys() {
    if (!m_pOracleKeys)
        m_pOracleKeys = std::make_unique<OracleKeyTree>(OracleKeyTree::FromEnvironment());
    return *m_pOracleKeys;
}

void CplusrunApp::SetOracleKeys(std::unique_ptr<KeyTree> keys) {
    m_pOracleKeys = std::move(keys);
}

} // namespace plusrun
