#pragma once

#include <string>
#include <vector>

// The master batch file COMMIT_ALL.bat names further batch files by its "call " lines; those
// name the SQL scripts behind "%4 @". Both are read as text only, to learn the scripts and
// their order; neither is ever run.

// Reads strScriptDir + "COMMIT_ALL.bat" and every batch file it calls, appending the scripts
// to `scripts`. False when the master batch file can't be opened; the list is then unchanged.
bool ParseMasterBatch(const std::string& strScriptDir, std::vector<std::string>& scripts);

// Reads one called batch file, appending strScriptDir + name for every script it names.
// False when the file can't be opened.
bool ParseCalledBatch(const std::string& strPath, const std::string& strScriptDir,
                      std::vector<std::string>& scripts);
