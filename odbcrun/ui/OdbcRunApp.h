#pragma once

#include "odbcrun/core/script/ScriptList.h"

#include <string>

namespace odbcrun {

// The application object: the list file, its folder and its entries for the whole program
// run, and the start-up that finds the list file and shows the wizard.
class COdbcRunApp : public ScriptList {
public:
    // commandLine is everything after the program name. Finds the list file (asking the
    // user when there is none), loads it and runs the wizard modally. Always false: the
    // program ends when the wizard closes.
    bool InitInstance(const std::u16string& commandLine);
};

extern COdbcRunApp theApp;

// The command line the platform hands a program: the arguments after the program name
// joined by blanks.
std::u16string JoinCommandLine(int argc, const char* const* argv);

// The wizard's entry: the arguments after the program name make the command line. Returns
// the exit status.
int OdbcRunWizardMain(int argc, char** argv);

} // namespace odbcrun
