/*
 * Builds the Qt application, gives it its name and icon, joins the arguments into the command line
 * and runs the global application object's start and end.
 */
#include "plusrun/ui/PlusrunWizard.h"

#include "plusrun/sys/StopRun.h"
#include "plusrun/ui/CplusrunApp.h"
#include "plusrun/ui/ProgramIcon.h"

#include <QApplication>

namespace plusrun {

CplusrunApp theApp(g_bStopRun);

int RunPlusrunWizard(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("plusrun"));
    QApplication::setDesktopFileName(QStringLiteral("plusrun"));
    QApplication::setWindowIcon(ProgramIcon());

    std::string strCommandLine;
    // QApplication strips its own options from argc and argv, so only the rest are joined.
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            strCommandLine += ' ';
        strCommandLine += argv[i];
    }
    theApp.m_lpCmdLine = strCommandLine;
    theApp.InitInstance();
    return theApp.ExitInstance();
}

} // namespace plusrun
