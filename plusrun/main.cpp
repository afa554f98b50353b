#include "plusrun/cli/BatchMain.h"
#include "plusrun/cli/BatchOptions.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (IsBatchCommandLine(args))
        return PlusrunBatchMain(args, std::cout, std::cerr);
    std::cerr << "plusrun: the wizard is not built yet\n";
    return 1;
}
