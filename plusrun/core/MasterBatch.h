#pragma once

#include "plusrun/core/FolderLookup.h"

#include <string>
#include <vector>

namespace plusrun {

// The master batch file COMMIT_ALL.bat names further batch files by its "call " lines; those
// name the SQL scripts behind "%4 @". Both are read as text only, to learn the scripts and
// their order; neither is ever run. The folders are written on Windows: a UTF-8 byte-order
// mark, CR LF line ends and trailing blanks on a line change nothing, '\' separates folders
// in the names, and a name is found whatever its letter case (FindIgnoringCase), the
// master batch file's own too.

// Reads strScriptDir + "COMMIT_ALL.bat" and every batch file it calls, appending the scripts
// to `scripts`. False when the master batch file can't be opened or is no regular file; the
// list is then unchanged. Its lines longer than kMaxLineBytes call nothing.
// A called batch file that can't be opened adds nothing; its path goes to pUnopened when
// given, so a caller can say that its scripts won't run. The paths of batch files whose
// name matched several files differing only in letter case (FindIgnoringCase) go to
// pClashes when given, the master batch file's own too.
bool ParseMasterBatch(const std::string& strScriptDir, std::vector<std::string>& scripts,
                      const FolderReader& folders, std::vector<std::string>* pUnopened = nullptr,
                      CaseClashes* pClashes = nullptr);

// Reads one called batch file, appending the path of every script it names below
// strScriptDir. False when the file can't be opened, is no regular file (a FIFO, a device),
// or has a line longer than kMaxLineBytes; nothing is appended then.
bool ParseCalledBatch(const std::string& strPath, const std::string& strScriptDir,
                      std::vector<std::string>& scripts, const FolderReader& folders);

// Why the batch files name no script, for "No scripts to execute": the master batch file
// (by its path) is missing or unreadable, calls no batch file, calls only ones that can't
// be read, or calls ones that name no script.
std::string NoScriptsReason(const std::string& strScriptDir, const FolderReader& folders);

// Why a batch file could not be read: "is a FIFO (named pipe), not a regular file", "does
// not exist", "has a line longer than 32 KiB" ...
std::string BatchFileProblem(const std::string& strPath);

} // namespace plusrun
