#include "common/core/ExitStatus.h"
#include "common/core/LaunchMode.h"
#include "common/sys/ProgramArguments.h"
#include "odbcrun/cli/BatchMain.h"
#include "odbcrun/sys/CrashReport.h"

#include <iostream>
#include <string>
#include <vector>

// The program where there is no wizard to show: the batch mode alone, and a pointer to it
// when the command line asks for the wizard.
int main(int argc, char** argv) {
    odbcrun::InstallCrashReport();
    const std::vector<std::string> args = common::ProgramArguments(argc, argv);
    if (common::ChooseLaunch(args, false) != common::Launch::Batch) {
        std::cerr << "odbcrun: " << common::kNoWizardReason << "\n";
        return common::kExitNotStarted;
    }
    return odbcrun::OdbcRunBatchMain(args, std::cout, std::cerr);
}
