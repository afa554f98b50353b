#include "odbcrun/core/ExecutionRun.h"

#include "odbcrun/core/ExecuteFile.h"
#include "odbcrun/core/RunSteps.h"

#include <filesystem>
#include <system_error>

namespace {

std::u16string Decimal(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

bool Exists(const std::u16string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(NativePath(path)), ec);
}

bool StopRequested(const std::atomic<int>& runState) {
    return runState.load() > 0;
}

} // namespace

RunTotals ExecuteScripts(Connection& connection, RunView& view, const ScriptList& list,
                         std::atomic<int>& runState, std::atomic<bool>& ignoreErrors,
                         const std::u16string& errorLogPath) {
    RunTotals totals;
    RunSteps steps(connection, view, ignoreErrors, errorLogPath);
    runState = RUN_STATE_RUNNING;
    view.RunStarted();
    view.DeleteAllRows();

    const int count = static_cast<int>(list.m_arrScripts.size());
    for (int i = 0; i < count; ++i) {
        const std::u16string& entry = list.m_arrScripts[i];
        const std::u16string path = ResolveEntryPath(list, entry);
        ++totals.m_nEntries;
        if (!Exists(path)) {
            ++totals.m_nNotFound;
            view.InsertRow(i, u"File not found: " + entry);
        } else {
            view.InsertRow(i, entry + u"...");
            steps.StartEntry(path);
            const int result = ExecuteFile(path, steps, runState);
            totals.m_nDone += steps.Done();
            totals.m_nErrors += steps.Errors();
            if (StopRequested(runState)) {
                totals.m_bStopped = true;
                break;
            }
            if (result == EXECUTE_FILE_OPEN_FAILED) {
                ++totals.m_nUnreadable;
                view.SetRow(i, u"Could not open: " + entry, u"", u"");
            } else if (result == EXECUTE_FILE_READ_FAILED) {
                // What ran before the read failed still shows in the counts.
                ++totals.m_nUnreadable;
                view.SetRow(i, u"Could not open: " + entry, Decimal(steps.Done()),
                            Decimal(steps.Errors()));
            } else {
                view.SetRow(i, entry, Decimal(steps.Done()), Decimal(steps.Errors()));
            }
        }
        view.SetTotalProgress(100 * (i + 1) / count);
        if (StopRequested(runState)) {
            totals.m_bStopped = true;
            break;
        }
    }

    view.SetTotalProgress(100);
    view.RunFinished();
    runState = RUN_STATE_IDLE;
    return totals;
}
