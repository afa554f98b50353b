#include "common/core/ExitStatus.h"
#include "common/core/LaunchMode.h"
#include "common/sys/Display.h"
#include "plusrun/cli/BatchMain.h"
#include "plusrun/ui/PlusrunWizard.h"

#include <iostream>
#include <string>
#include <vector>

// The command line is read before anything touches the window system, which aborts the
// process when it finds no display.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    switch (common::ChooseLaunch(args, common::HaveDisplay())) {
    case common::Launch::Batch:
        return plusrun::PlusrunBatchMain(args, std::cout, std::cerr);
    case common::Launch::NoDisplay:
        std::cerr << "plusrun: " << common::kNoDisplayReason << "\n";
        return common::kExitNotStarted;
    case common::Launch::Wizard:
        break;
    }
    return plusrun::RunPlusrunWizard(argc, argv);
}
