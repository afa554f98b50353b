// A long transcript through the wizard: the stand-in SQL*Plus prints N MB of 64-byte lines
// as the second script of a folder, and the wizard (offscreen) runs it from the script list
// page to its end, its diagnostics list taking the rows. Prints the run's time, the rows
// left in the list and the process's peak resident memory, and holds the peak against a
// bound.
//   plusrun_wizard_memory <work folder> [MB] [bound MB]

#include "plusrun/sys/OracleKeyTree.h"
#include "plusrun/ui/CplusrunApp.h"
#include "plusrun/ui/CplusrunDlg.h"
#include "plusrun/ui/Resource.h"
#include "wizard/WizardHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

using namespace plusrun;
using namespace wizard;

namespace {

// A click on Next returns before the new page is entered, and the run starts there: the
// events are served until the wizard has nothing left to do.
void WaitUntilIdle(const CWizardHost& host) {
    while (!host.IsIdle())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: plusrun_wizard_memory <work folder> [MB] [bound MB]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    const std::string folder = std::filesystem::absolute(argv[1]).string() + "/";
    const long long megabytes = argc > 2 ? std::atoll(argv[2]) : 200;
    const long boundMb = argc > 3 ? std::atol(argv[3]) : 300;

    std::filesystem::create_directories(folder + "bin");
    std::filesystem::remove(folder + "bin/sqlplus");
    std::filesystem::create_symlink(PLUSRUN_STANDIN_SQLPLUS, folder + "bin/sqlplus");
    std::ofstream(folder + "COMMIT_ALL.bat") << "call part1.bat %1 %2 %3 %4\r\n";
    std::ofstream(folder + "part1.bat") << "sqlplus %1/%2@%3 %4 @first.sql\r\n"
                                           "sqlplus %1/%2@%3 %4 @flood.sql\r\n";
    std::ofstream(folder + "first.sql") << "PROMPT connected\nexit\n";
    std::ofstream(folder + "flood.sql") << "flood-stdout " << (megabytes << 20) << "\nexit\n";

    std::atomic<bool> bStopRun{false};
    CplusrunApp app(bStopRun);
    app.m_strScriptDir = folder;
    app.m_pScripts = std::make_unique<std::vector<std::string>>();
    std::string home = folder;
    home.pop_back();
    app.SetOracleKeys(std::make_unique<OracleKeyTree>(home, folder + "no-oratab"));

    CplusrunDlg dlg(app);
    app.m_pMainWnd = &dlg;
    if (!dlg.CreateFromTemplate())
        return 1;
    dlg.show();
    const long before = PeakKilobytes();
    dlg.GetDlgItemAs<QAbstractButton>(IDC_WIZ_NEXT)->click();
    WaitUntilIdle(dlg);
    if (dlg.m_nCurPage != 1) {
        std::fprintf(stderr, "plusrun_wizard_memory: the connection test failed\n");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    dlg.GetDlgItemAs<QAbstractButton>(IDC_WIZ_NEXT)->click();
    WaitUntilIdle(dlg);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = PeakKilobytes();
    const int rows =
        dlg.m_pPages[2]->GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS)->topLevelItemCount();
    const auto logged = std::filesystem::file_size(folder + "plusrun.log");

    std::printf("wizard, %lld MB of 64-byte lines: run %.2f s (%.0f MB/s), %d rows in the list, "
                "log %.1f MB, peak RSS %.1f MB (%.1f MB before the run; bound %ld MB)\n",
                megabytes, seconds, static_cast<double>(megabytes) / seconds, rows,
                static_cast<double>(logged) / (1 << 20), peak / 1024.0, before / 1024.0, boundMb);
    if (logged < static_cast<std::uintmax_t>(megabytes << 20)) {
        std::fprintf(stderr, "plusrun_wizard_memory: the log lost output\n");
        return 1;
    }
    if (peak / 1024 >= boundMb) {
        std::fprintf(stderr, "plusrun_wizard_memory: over the bound\n");
        return 1;
    }
    return 0;
}
