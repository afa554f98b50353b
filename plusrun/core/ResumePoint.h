#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plusrun {

class FolderReader;

// What a load writes to the session log so that a later one can take it up: a line with its
// database and user when its connection test starts, then a line as each script starts,
// with the script's place in the list. A load killed at once (kill -9, a power cut) writes
// no end line, so where it stopped is the last script that started.
// "database ORCL, user scott" or "database ORCL, OS authentication"; a load is taken up only
// where this text is the same.
std::string LoadTarget(const std::string& strDatabase, const std::string& strUser, bool bOsAuth);
std::string LoadTargetLine(const std::string& strDatabase, const std::string& strUser,
                           bool bOsAuth);
// nPosition counts from 0; the line counts from 1, as people do.
std::string ScriptStartLine(std::size_t nPosition, std::size_t nListed, const std::string& strName);
// A resume's note on the script it runs again.
std::string PartWayNote(const std::string& strName);

// The last load the session log records: where it ran, the last script that started and how
// the load ended.
struct LoggedLoad {
    // Where it ran (LoadTarget).
    std::string m_strTarget;
    // The last script that started: its place in the list, the list's length then and its
    // name relative to the scripts folder. No script started when m_nListed is 0.
    std::size_t m_nLastStarted = 0;
    std::size_t m_nListed = 0;
    std::string m_strLastStarted;
    enum End {
        // No end line: the load was killed, or it still runs.
        NONE,
        COMPLETED,
        // Stopped by the user after the last script, which ran to its end.
        AFTER_SCRIPT,
        // Stopped in the last script (a recognised error, a signal, killed by the user).
        IN_SCRIPT,
        // Stopped at the last script before it ran: SQL*Plus couldn't start or open it.
        BEFORE_SCRIPT,
    };
    End m_end = NONE;

    // Where a resume starts: the script that was running, or after a stop by the user the
    // first script not run. Nothing when the load completed or nothing is left.
    std::optional<std::size_t> ResumeAt() const;
    // The script a resume starts at began and didn't end: what it did may be half done.
    bool PartWay() const { return m_end == NONE || m_end == IN_SCRIPT; }
};

// Reads a session log piece by piece, in any cuts, keeping only the lines it needs: a log
// of gigabytes costs one pass and little memory. Lines look like entries (a stamp, then the
// text) wherever they stand, since a transcript without a final line end runs straight into
// the next stamp.
class LogScanner {
public:
    void Feed(std::string_view bytes);
    // The last load, once the whole log was fed; nothing when the log records none.
    std::optional<LoggedLoad> Finish();

private:
    // Looks at the buffer from its start; bAtEnd: no more bytes come.
    void Scan(bool bAtEnd);
    void Take(std::string_view line);

    std::string m_strBuffer;
    std::optional<LoggedLoad> m_load;
};

// The last load recorded in the log text.
std::optional<LoggedLoad> LastLoggedLoad(std::string_view log);

// Reads the session log at strPath (a regular file only: a FIFO would block, a device never
// end). Nothing when it can't be read or records no load.
std::optional<LoggedLoad> ReadLoggedLoad(const std::string& strPath);

// The index in scripts of the script a user named: its full path, its path below the scripts
// folder (with either separator and in any letter case, as batch files name scripts), or the
// relative name an end line gives. Nothing when the list holds no such script.
std::optional<std::size_t> FindScript(const std::vector<std::string>& scripts,
                                      const std::string& strName, const std::string& strScriptDir,
                                      const FolderReader& folders);

} // namespace plusrun
