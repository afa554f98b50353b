#pragma once

#include <string>
#include <vector>

namespace common {

// Which part of a program a command line asks for, chosen before anything touches the
// window system: help, the version and every usage error must work without a display.
enum class Launch {
    Batch,     // an option anywhere (--batch, --help, --version, or one to be refused)
    Wizard,    // no option, and a display to show the wizard on
    NoDisplay, // no option, and no display
};

// args are the arguments after the program's name. Any word that starts with a dash
// (before "--"; "-" alone is a name) selects the batch mode, whose parser then reads or
// refuses it; only names, or nothing, leave the choice to the display.
Launch ChooseLaunch(const std::vector<std::string>& args, bool bHaveDisplay);

// The line a program prints, after "NAME: ", when it has neither --batch nor a display.
extern const char* const kNoDisplayReason;
// The same for a build that has the batch mode alone (the Windows programs).
extern const char* const kNoWizardReason;

} // namespace common
