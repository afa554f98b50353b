#pragma once

#include "plusrun/core/AppState.h"
#include "plusrun/core/ClientKind.h"
#include "plusrun/core/ConnectionTest.h"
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

    // Where the load recorded in the session log stopped, named as the log names it; nothing
    // when it ran to its end. Read before OpenLog, which may empty the log.
    std::optional<std::string> LoggedStopPoint() const;
    // The index of a script named by its path or its name below the scripts folder.
    std::optional<std::size_t> FindScript(const std::string& strName) const;
    // The logged stop point when it lies past the first script: the start worth offering.
    std::optional<std::size_t> ResumeOffer() const;

    // This load takes up an earlier one at the script nFirst of the list: the scripts before
    // it are skipped, and the session log is added to rather than emptied. Before OpenLog.
    void TakeUp(std::size_t nFirst);
    std::size_t First() const { return m_nFirst; }
    // The scripts this load runs: the list from its start on.
    std::size_t LoadCount() const;

    // Opens the session log once, the first time it is called. A load that takes up another
    // adds to that one's log and writes its "Skipped:" rows there as one entry. False when
    // the log can't be opened.
    bool OpenLog();
    // "Skipped: <script>" and a line end for each script before the start.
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
    std::vector<ScriptTally> m_tallies;
    // The logon of the passed connection test, while it holds.
    std::optional<TestedLogon> m_testedLogon;
    bool m_bEndLogged = false;
};

} // namespace plusrun
