// A child that installs odbcrun's crash report and then crashes as its first argument says:
//   none | access-violation | abort | terminate
// With a second argument "stdout" the record goes to standard output instead of the event log.
#include "odbcrun/sys/CrashReport.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 2)
        return 64;
    odbcrun::InstallCrashReport(argc > 2 && std::strcmp(argv[2], "stdout") == 0 ? 1 : -1);
    const std::string kind = argv[1];
    if (kind == "access-violation") {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    } else if (kind == "abort") {
        std::abort();
    } else if (kind == "terminate") {
        std::thread([] { throw std::runtime_error("unhandled"); }).join();
    } else if (kind != "none") {
        return 64;
    }
    return 0;
}
