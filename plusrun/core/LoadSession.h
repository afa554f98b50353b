#pragma once

#include "plusrun/core/AppState.h"
#include "plusrun/core/ClientKind.h"
#include "plusrun/core/ConnectionTest.h"
#include "plusrun/core/ResumePoint.h"
#include "plusrun/core/RunTally.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plusrun {

class FolderReader;
class KeyTree;
class RunView;
class ScriptRunner;
class SessionLog;

// Whether a stopped load can be taken up, and where.
struct ResumeCheck {
    enum Outcome {
        START,
        // The log records no load, or one that left nothing to run.
        NOTHING,
        // The load ran into another database or as another user.
        OTHER_TARGET,
        // COMMIT_ALL.bat no longer names the script the load stopped at in its place.
        LIST_CHANGED,
    };
    Outcome m_outcome = NOTHING;
    std::size_t m_nFirst = 0;
    bool m_bPartWay = false;
    // Why it can't be taken up, for OTHER_TARGET and LIST_CHANGED.
    std::string m_strReason;
};

// What a load runs its scripts with and shows them on. The runner writes its entries to the
// same session log that the load opens, and sets the stop flag on a failed script; a cancel
// sets it too. The view clears the flag before the run starts, never the load: a cancel
// that comes first must not be lost.
struct LoadPorts {
    SessionLog& m_log;
    ScriptRunner& m_runner;
    RunView& m_view;
    std::atomic<bool>& m_bStopRun;
    const ClientFileNames& m_names;
    const FolderReader& m_folders;
};

// Where the client folder is when no Oracle home names one: the wizard asks the user for a
// folder; the batch mode has nowhere else to look (nothing).
using ClientFallback = std::function<std::optional<std::string>()>;

// One load of the scripts COMMIT_ALL.bat names, from finding the client to the lines that
// say how it ended. The wizard and the batch mode are two views of it: they ask the user,
// print or show, and call it in this order: the client, the start, OpenLog, the connection
// test, RunRest, EndRun; Abandon on every way out.
//
// It works on the application state, which holds the client, the logon and the whole
// script list, and adds where the load starts (an index into that list, never a shortened
// copy), the connection test that holds for one logon, what became of each script that ran
// and the end lines, written to the session log once.
class LoadSession {
public:
    LoadSession(AppState& app, const LoadPorts& ports);

    // The client folder of the Oracle homes, or fallback's when they name none; then the
    // executable in it. False when there is no folder or it holds neither executable.
    bool FindClient(const KeyTree& keys, const ClientFallback& fallback);
    // The client in the folder the user named.
    bool UseClient(const std::string& strOracleBin);

    // The logon for the connection test and the run. With OS authentication the user name
    // and password play no part.
    void SetLogon(const std::string& strUser, const std::string& strPassword,
                  const std::string& strDatabase, bool bOsAuth);

    // The last load the session log records. Read before OpenLog, which may empty the log.
    std::optional<LoggedLoad> LastLoad() const;
    // The index of a script named by its path or its name below the scripts folder.
    std::optional<std::size_t> FindScript(const std::string& strName) const;
    // Whether the logged load can be taken up with the logon set now, and where.
    ResumeCheck CheckResume() const;
    // The logged load's start when it lies past the first script and the logon is the one it
    // ran with: the start worth offering. After SetLogon.
    std::optional<std::size_t> ResumeOffer() const;

    // This load takes up an earlier one at the script nFirst of the list: the scripts before
    // it are skipped, and the session log is added to rather than emptied. bPartWay: that
    // script stopped part-way, which the skipped text then says. Before OpenLog.
    void TakeUp(std::size_t nFirst, bool bPartWay = false);
    std::size_t First() const { return m_nFirst; }
    // The scripts this load runs: the list from its start on.
    std::size_t LoadCount() const;

    // Opens the session log once, the first time it is called. A load that takes up another
    // adds to that one's log and writes its "Skipped:" rows there as one entry. False when
    // the log can't be opened or is no regular file (a FIFO, a device).
    bool OpenLog();
    // "Skipped: <script>" and a line end for each script before the start, then the note on
    // a script that runs again after it stopped part-way.
    std::string SkippedText() const;
    std::string LogPath() const;

    // The first script is real work, so a passed test holds while the logon stays the same:
    // true then, with a note in the log, and nothing runs.
    bool KeepPassedTest();
    // The connection test: the load's first script, run for real in the client folder. It
    // forgets what an earlier test ran; a pass is kept for this logon.
    ConnectionTestResult TestConnection();
    // The second to the last script of the load, after a passed test. Returns the result of
    // the last script that ran (RunScriptsThread).
    int RunRest();
    // The run has ended: the end rows go to the view and the end lines to the session log.
    // Returns the end lines (RunEndLines).
    std::vector<std::string> EndRun();
    // The load goes no further: one that was started (its test passed) and not run to its
    // end leaves its end lines in the log, so that a later load can take it up.
    void Abandon();

    // What became of each script that ran: the connection test's, then the run's.
    const std::vector<ScriptTally>& Tallies() const { return m_tallies; }

private:
    std::vector<std::string> EndLines() const;
    void LogEnd(const std::vector<std::string>& lines);

    AppState& m_app;
    LoadPorts m_ports;
    bool m_bOsAuth = true;
    std::size_t m_nFirst = 0;
    bool m_bTakenUp = false;
    bool m_bPartWay = false;
    std::vector<ScriptTally> m_tallies;
    // The logon of the passed connection test, while it holds.
    std::optional<TestedLogon> m_testedLogon;
    bool m_bEndLogged = false;
};

} // namespace plusrun
