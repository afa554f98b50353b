#pragma once

namespace plusrun {

// The wizard's entry: makes the application object's QApplication, takes the arguments
// after the program's name, joined by blanks, as the command line, and runs the program.
// Qt's own options (-platform, -style ...) are Qt's and are not part of the command line.
// Returns the exit status.
int RunPlusrunWizard(int argc, char** argv);

} // namespace plusrun
