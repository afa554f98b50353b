#include "odbcrun/cli/BatchMain.h"
#include "odbcrun/ui/OdbcRunApp.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && odbcrun::IsBatchModeArgument(args[0])) {
        return odbcrun::OdbcRunBatchMain(args, std::cout, std::cerr);
    }
    return odbcrun::OdbcRunWizardMain(argc, argv);
}
