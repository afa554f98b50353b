#include "common/core/ExitStatus.h"
#include "common/core/LaunchMode.h"
#include "common/sys/Display.h"
#include "odbcrun/cli/BatchMain.h"
#include "odbcrun/ui/OdbcRunApp.h"

#include <iostream>
#include <string>
#include <vector>

// The command line is read before anything touches the window system, which aborts the
// process when it finds no display.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    switch (common::ChooseLaunch(args, common::HaveDisplay())) {
    case common::Launch::Batch:
        return odbcrun::OdbcRunBatchMain(args, std::cout, std::cerr);
    case common::Launch::NoDisplay:
        std::cerr << "odbcrun: " << common::kNoDisplayReason << "\n";
        return common::kExitNotStarted;
    case common::Launch::Wizard:
        break;
    }
    return odbcrun::OdbcRunWizardMain(argc, argv);
}
