#include "plusrun/cli/BatchMain.h"
#include "plusrun/cli/BatchOptions.h"
#include "plusrun/ui/PlusrunWizard.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (plusrun::IsBatchCommandLine(args))
        return plusrun::PlusrunBatchMain(args, std::cout, std::cerr);
    return plusrun::RunPlusrunWizard(argc, argv);
}
