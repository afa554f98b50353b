/*
 * Runs a whole script list. It shares one serialized view, journal and error log among one
 * RunSteps per connection, shows the entries loaded already in front, and hands the rest to
 * ParallelRun. Afterwards it counts what was not reached, picks how the run ended and gives rows
 * to the entries left over.
 */
#include "odbcrun/core/run/ExecutionRun.h"

#include "odbcrun/core/errorlog/SharedErrorLog.h"
#include "odbcrun/core/run/EntryRun.h"
#include "odbcrun/core/run/ParallelRun.h"
#include "odbcrun/core/run/RunSteps.h"
#include "odbcrun/core/run/SerializedJournal.h"
#include "odbcrun/core/run/SerializedView.h"
#include "odbcrun/core/text/TextCodec.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace odbcrun {

RunTotals ExecuteScripts(const std::vector<Connection*>& connections, RunView& view,
                         const ScriptList& list, std::atomic<int>& runState,
                         std::atomic<bool>& ignoreErrors, const std::u16string& errorLogPath,
                         BatchJournal* journal, const ResumePoint* resume) {
    RunTotals totals;
    SerializedView shown(view);
    std::optional<SerializedJournal> sharedJournal;
    if (journal) {
        // Connections that run at once write their records through one serializing wrapper, and
        // journal now points to it.
        journal = &sharedJournal.emplace(*journal);
    }
    SharedErrorLog log(errorLogPath, [&shown](const std::u16string& text) {
        shown.MessageBox(text, u"Error", RunView::ICON_STOP, RunView::BUTTONS_OK);
    });
    std::vector<std::unique_ptr<RunSteps>> steps;
    for (Connection* connection : connections) {
        steps.push_back(
            std::make_unique<RunSteps>(*connection, shown, runState, ignoreErrors, log));
        steps.back()->SetBeforeBatch([&shown] { shown.WaitWhileAsking(); });
    }
    runState = RUN_STATE_RUNNING;
    shown.RunStarted();
    shown.DeleteAllRows();

    const int count = static_cast<int>(list.m_arrScripts.size());
    totals.m_nEntries = count;
    const ResumePoint from = resume ? *resume : ResumePoint{};
    int next = 0;
    // Only the leading run of loaded entries is shown here; from the first entry that must run,
    // ParallelRun takes over.
    for (; next < count && LoadedBefore(from, next); ++next) {
        shown.InsertRow(next, u"Already loaded: " + DisplayName(list.m_arrScripts[next]));
        ++totals.m_nAlreadyLoaded;
    }
    // A load taken up again starts at the share it had already loaded.
    if (next > 0)
        shown.SetTotalProgress(100 * next / count);
    ParallelRun run(steps, shown, list, runState, journal, from, totals);
    // After this, next is the first entry the run did not reach, and the loops below start from
    // it.
    next = run.Run(next);

    // A stop that comes after the last entry has finished stops nothing.
    totals.m_nNotRun = 0;
    // Entries that were loaded before do not count as not run, so they alone never make the run
    // look stopped.
    for (int i = next; i < count; ++i) {
        totals.m_nNotRun += LoadedBefore(from, i) ? 0 : 1;
    }
    totals.m_nLogged = log.Recorder().Logged();
    totals.m_nNotLogged = log.Recorder().NotLogged();
    totals.m_strLogProblem = log.Recorder().Problem();
    const auto lost = std::find_if(steps.begin(), steps.end(),
                                   [](const auto& each) { return each->ConnectionLost(); });
    // A lost connection outranks a user stop, and its error is taken from the first connection
    // that lost its link.
    if (lost != steps.end()) {
        totals.m_end = RUN_END_CONNECTION_LOST;
        totals.m_strLostError = (*lost)->LostError();
    } else if (run.Cut() || totals.m_nNotRun > 0) {
        totals.m_end = RUN_END_STOPPED_BY_USER;
    }
    // Loaded entries after the point where the run stopped are counted here, as the leading ones
    // were above.
    for (int i = next; i < count; ++i) {
        const bool loaded = LoadedBefore(from, i);
        totals.m_nAlreadyLoaded += loaded ? 1 : 0;
        shown.InsertRow(i, (loaded ? u"Already loaded: " : u"Not run: ") +
                               DisplayName(list.m_arrScripts[i]));
    }
    if (!totals.Stopped())
        shown.SetTotalProgress(100);
    shown.RunFinished();
    runState = RUN_STATE_IDLE;
    return totals;
}

} // namespace odbcrun
