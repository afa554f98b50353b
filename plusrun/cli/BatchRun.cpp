#include "plusrun/cli/BatchRun.h"

#include "common/sys/BrokenPipe.h"
#include "plusrun/cli/BatchExit.h"
#include "plusrun/cli/BatchLoad.h"
#include "plusrun/cli/InterruptStop.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/RunTally.h"
#include "plusrun/core/SessionLog.h"

namespace plusrun {

namespace {

// What stopped a run that ended early without a failed script.
const char* Stopper(const InterruptStop& interrupt) {
    switch (interrupt.ExitStatus()) {
    case 143:
        return "SIGTERM";
    case 129:
        return "SIGHUP";
    default:
        return "Ctrl-C";
    }
}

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

} // namespace

int RunBatchLoad(BatchLoad& load, std::ostream& out, std::ostream& err) {
    // The stop state is set up before anything runs and only ever set from here on: a
    // Ctrl-C or a closed output before the first script of the run is not lost.
    load.m_bStopRun = false;
    const InterruptStop interrupt(load.m_bStopRun);
    const common::BrokenPipeIgnored brokenPipe;
    LoadSession& session = load.m_session;
    const ConnectionTestResult test = session.TestConnection();
    if (test.m_outcome != ConnectionTestResult::PASSED) {
        out.flush();
        err << test.m_strMessage << '\n';
        LogHangUp(load, interrupt);
        return interrupt.Interrupted() ? interrupt.ExitStatus() : kExitNothingRan;
    }
    if (interrupt.Interrupted()) {
        LogHangUp(load, interrupt);
        session.Abandon();
        return interrupt.ExitStatus();
    }

    const int nLastResult = session.RunRest();
    LogHangUp(load, interrupt);
    session.EndRun();
    load.m_view.AddRow(RunSummary(session.Tallies(), session.LoadCount(), load.m_app.m_strScriptDir,
                                  Stopper(interrupt)));
    out.flush();
    load.m_log.Close();
    ReportLosses(load, err);
    return ExitStatus(load, nLastResult, interrupt);
}

} // namespace plusrun
