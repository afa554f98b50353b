#pragma once

#include <ostream>
#include <string>
#include <vector>

// The batch mode: what the wizard does from the first Next to the end, with a view that
// prints. args are the program's arguments without its name, the first one --batch,
// --help or --version. Rows and progress go to `out`, messages to `err`. Returns the exit
// status (0 done, 1 stopped by a recognised error, 2 nothing ran, 130 Ctrl-C); never
// exits itself.
int PlusrunBatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
