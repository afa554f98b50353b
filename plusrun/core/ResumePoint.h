#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plusrun {

class FolderReader;

// Where the last run recorded in a session log stopped, by the end lines the run wrote there
// (RunEndLines): the script that stopped it ("Stopped by ORA-01031 in s2.sql: ..."), or
// after a stop by the user the first script not run. SQL*Plus scripts can't be resumed
// halfway, so a stopped script is run again from its start. Nothing when the last run
// completed, nothing was left to run, or the log holds no end line. The name is relative
// to the scripts folder, as the end lines give it.
std::optional<std::string> LastStopPoint(std::string_view log);

// The end of the session log at strPath, where the last run's end lines stand: a log of
// hundreds of megabytes is not read whole. Empty when it can't be read.
std::string ReadLogTail(const std::string& strPath);

// The index in scripts of the script a user named: its full path, its path below the scripts
// folder (with either separator and in any letter case, as batch files name scripts), or the
// relative name an end line gives. Nothing when the list holds no such script.
std::optional<std::size_t> FindScript(const std::vector<std::string>& scripts,
                                      const std::string& strName, const std::string& strScriptDir,
                                      const FolderReader& folders);

} // namespace plusrun
