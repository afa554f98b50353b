#include "plusrun/cli/BatchRun.h"

#include "common/core/ElapsedText.h"
#include "common/sys/BrokenPipe.h"
#include "plusrun/cli/BatchExit.h"
#include "plusrun/cli/BatchLoad.h"
#include "plusrun/cli/InterruptStop.h"
#include "plusrun/core/RunEnd.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/RunTally.h"
#include "plusrun/core/SessionLog.h"

#include <chrono>

namespace plusrun {

namespace {

// A closed terminal stops the load as SIGTERM does; the log says which it was.
void LogHangUp(BatchLoad& load, const InterruptStop& interrupt) {
    if (interrupt.Interrupted() && interrupt.ExitStatus() == 129)
        WriteLog(&load.m_log, "Stopped on SIGHUP (the terminal was closed): SQL*Plus and every "
                              "process it started were killed\n");
}

// What the run could not keep: part of the log, or the rest of the output.
void ReportLosses(const BatchLoad& load, std::ostream& err) {
    const std::string logPath = load.m_session.LogPath();
    if (load.m_log.WriteFailed())
        err << "plusrun: the session log " << logPath << " could not be written in full\n";
    if (load.m_view.OutputLost())
        err << "plusrun: the output was closed; the run stopped after the script in progress, "
               "whose output is in "
            << logPath << '\n';
}

int ExitStatus(const BatchLoad& load, int nLastResult, const InterruptStop& interrupt) {
    if (interrupt.Interrupted())
        return interrupt.ExitStatus();
    const std::vector<ScriptTally>& tallies = load.m_session.Tallies();
    if (nLastResult != RUN_OK || tallies.size() < load.m_session.LoadCount() ||
        load.m_log.WriteFailed() || load.m_view.OutputLost())
        return kExitStopped;
    return ErrorLinesOf(tallies) > 0 ? kExitErrorLines : kExitDone;
}

// The end of a load that went as far as it could: the end rows and the summary with the
// time it took on out, the end lines in the log.
void EndLoad(BatchLoad& load, const InterruptStop& interrupt,
             std::chrono::steady_clock::time_point start, std::ostream& out) {
    LoadSession& session = load.m_session;
    LogHangUp(load, interrupt);
    session.EndRun();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    const char* stopper = interrupt.Interrupted() ? interrupt.SignalName() : "a closed output";
    load.m_view.AddRow(
        RunSummary(session.Tallies(), session.LoadCount(), load.m_app.m_strScriptDir, stopper) +
        "; took " + common::ElapsedText(elapsed));
    out.flush();
    load.m_log.Close();
}

} // namespace

int RunBatchLoad(BatchLoad& load, std::ostream& out, std::ostream& err) {
    const auto start = std::chrono::steady_clock::now();
    // The stop state is set up before anything runs and only ever set from here on: a
    // Ctrl-C or a closed output before the first script of the run is not lost.
    load.m_bStopRun = false;
    const InterruptStop interrupt(load.m_bStopRun);
    const common::BrokenPipeIgnored brokenPipe;
    LoadSession& session = load.m_session;
    const ConnectionTestResult test = session.TestConnection();
    if (test.m_outcome == ConnectionTestResult::NO_SCRIPTS) {
        out.flush();
        err << test.m_strMessage << '\n';
        LogHangUp(load, interrupt);
        return interrupt.Interrupted() ? interrupt.ExitStatus() : kExitNothingRan;
    }
    if (test.m_outcome == ConnectionTestResult::FAILED) {
        // The plain line first, then the wizard's own text; the log says how the load ended.
        EndLoad(load, interrupt, start, out);
        const ScriptTally& tested = session.Tallies().front();
        err << "plusrun: the connection test failed: " << StopCause(tested.m_nResult) << " in "
            << ScriptShortName(tested.m_strScript, load.m_app.m_strScriptDir)
            << "; no other script ran\n"
            << test.m_strMessage << '\n';
        return interrupt.Interrupted() ? interrupt.ExitStatus() : kExitNothingRan;
    }
    // A stop during the connection test leaves the other scripts unrun, with the summary.
    const int nLastResult = interrupt.Interrupted() ? test.m_nResult : session.RunRest();
    EndLoad(load, interrupt, start, out);
    ReportLosses(load, err);
    return ExitStatus(load, nLastResult, interrupt);
}

} // namespace plusrun
